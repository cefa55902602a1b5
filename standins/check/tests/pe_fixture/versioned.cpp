// A DLL with one export and a version resource, for the tests of the PE reader.
extern "C" __declspec(dllexport) int versioned_fixture_export() { return 1; }
