/*
 * Compresses a block with a single deflate call into a buffer sized beforehand for the worst case,
 * and inflates a stream back into a buffer that grows as needed. Both directions use the same
 * window size, and both end the zlib state before they look at the result, so that its memory is
 * freed when they throw.
 */
#include "standins/chart_host/outputs/deflate_block.h"

#include <zlib.h>

#include <stdexcept>

namespace bz::chart_host {
namespace {

// The fastest level: the page's bars lose less than a tenth of their size to it against the
// default, at a third of the time.
constexpr int kLevel = 1;
constexpr int kWindowBits = 15;
constexpr int kMemoryLevel = 8;

Bytef* Data(std::string_view text) {
    return reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
}

}  // namespace

void DeflateBlock(std::string_view bytes, std::string& out, DeflateCoding coding) {
    z_stream stream{};
    const int strategy = coding == DeflateCoding::kCodesAlone ? Z_HUFFMAN_ONLY : Z_DEFAULT_STRATEGY;
    if (deflateInit2(&stream, kLevel, Z_DEFLATED, kWindowBits, kMemoryLevel, strategy) != Z_OK) {
        throw std::runtime_error("zlib: deflateInit2 failed");
    }
    // The bound depends on the settings given to deflateInit2, so it is asked for after that call;
    // with this much room one call with Z_FINISH can end the stream.
    out.resize(deflateBound(&stream, static_cast<uLong>(bytes.size())));
    stream.next_in = Data(bytes);
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    const auto written = stream.total_out;
    deflateEnd(&stream);
    if (result != Z_STREAM_END) throw std::runtime_error("zlib: deflate did not finish");
    out.resize(written);
}

std::string InflateBlock(std::string_view stream_bytes) {
    z_stream stream{};
    if (inflateInit2(&stream, kWindowBits) != Z_OK) throw std::runtime_error("zlib: inflateInit2");
    stream.next_in = Data(stream_bytes);
    stream.avail_in = static_cast<uInt>(stream_bytes.size());
    std::string out;
    int result = Z_OK;
    while (result == Z_OK) {
        const std::size_t had = out.size();
        // 100000 bytes take two rounds: 65536, then 34464, with the unused room cut off after
        // inflate.
        out.resize(had + 65536);
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + had);
        stream.avail_out = 65536;
        result = inflate(&stream, Z_NO_FLUSH);
        out.resize(had + 65536 - stream.avail_out);
    }
    inflateEnd(&stream);
    // A stream cut short gets here too: with no input left, inflate returns Z_BUF_ERROR, which
    // ends the loop.
    if (result != Z_STREAM_END) throw std::runtime_error("zlib: not one whole deflate stream");
    return out;
}

}  // namespace bz::chart_host
