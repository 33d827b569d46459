# The fuzz targets and the libraries each needs: used by the libFuzzer build
# (fuzz/CMakeLists.txt), by the corpus replay tests of the normal build and
# by scripts/run-fuzzers, which reads the names from the quoted entries.
set(MORFETA_FUZZ_TARGETS
    "descriptor_fuzzer:morfeta_archive"
    "journal_fuzzer:morfeta_archive"
    "numeric_literal_fuzzer:morfeta_editor"
    "search_fuzzer:morfeta_search"
    "key_decoder_fuzzer:morfeta_console"
    "text_screen_fuzzer:morfeta_console"
    "line_editor_fuzzer:morfeta_editor"
    "import_fuzzer:morfeta_cli"
    "web_request_fuzzer:morfeta_web")
