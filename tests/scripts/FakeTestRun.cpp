// Stands in for a test program in the check of scripts/wine-test.sh: it prints the start
// of a GoogleTest run of two tests, "Fake.Passes" and "Fake.Dies", and ends as its
// mode (--fake=MODE) says. Without a mode it dies, so that a copy of it in place of a
// real test program shows that such a run fails.
//   dies          the process ends with exit code 0 in the middle of the second test
//   thread-ends   the main thread ends there and a second thread ends the process with 0
//   passes        a complete report of two passed tests; exit code 0
//   fails         a complete report that lists a failure; exit code 0
//   truncated     the first half of a passing report; exit code 0
//   exit-code     a complete passing report; exit code 3
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char* const kTimes = R"(time="0.001" timestamp="2024-01-01T00:00:00.000")";

std::string Report(bool failing) {
  std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  const std::string failures = failing ? "1" : "0";
  xml += "<testsuites tests=\"2\" failures=\"" + failures + "\" disabled=\"0\" errors=\"0\" " + kTimes +
         " name=\"AllTests\">\n";
  xml += "  <testsuite name=\"Fake\" tests=\"2\" failures=\"" + failures +
         "\" disabled=\"0\" skipped=\"0\" errors=\"0\" " + kTimes + ">\n";
  xml += "    <testcase name=\"Passes\" status=\"run\" result=\"completed\" " + std::string(kTimes) +
         " classname=\"Fake\" />\n";
  xml += "    <testcase name=\"Dies\" status=\"run\" result=\"completed\" " + std::string(kTimes) + " classname=\"Fake\"";
  xml += failing ? ">\n      <failure message=\"Expected equality\" type=\"\"><![CDATA[fake.cpp:1\nExpected equality]]>"
                   "</failure>\n    </testcase>\n"
                 : " />\n";
  xml += "  </testsuite>\n</testsuites>\n";
  return xml;
}

bool WriteReport(const char* path, const std::string& xml) {
  FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  const bool written = std::fwrite(xml.data(), 1, xml.size(), file) == xml.size();
  return std::fclose(file) == 0 && written;
}

DWORD WINAPI EndProcessLater(void*) {
  Sleep(200);
  return 0;  // the process's last thread: its code becomes the process's
}

}  // namespace

int main(int argc, char** argv) {
  std::string mode = "dies";
  const char* report = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--fake=", 7) == 0) mode = argv[i] + 7;
    if (std::strncmp(argv[i], "--gtest_output=xml:", 19) == 0) report = argv[i] + 19;
  }
  std::printf("[==========] Running 2 tests from 1 test suite.\n[----------] 2 tests from Fake\n");
  std::printf("[ RUN      ] Fake.Passes\n[       OK ] Fake.Passes (0 ms)\n[ RUN      ] Fake.Dies\n");
  std::fflush(stdout);
  if (mode == "dies") ExitProcess(0);
  if (mode == "thread-ends") {
    CloseHandle(CreateThread(nullptr, 0, EndProcessLater, nullptr, 0, nullptr));
    ExitThread(0);
  }
  const bool failing = mode == "fails";
  std::printf(failing ? "fake.cpp:1: Failure\n[  FAILED  ] Fake.Dies (0 ms)\n" : "[       OK ] Fake.Dies (0 ms)\n");
  std::printf("[==========] 2 tests from 1 test suite ran. (0 ms total)\n");
  std::printf(failing ? "[  PASSED  ] 1 test.\n[  FAILED  ] 1 test, listed below:\n" : "[  PASSED  ] 2 tests.\n");
  std::fflush(stdout);
  std::string xml = Report(failing);
  if (mode == "truncated") xml.resize(xml.size() / 2);
  if (!report || !WriteReport(report, xml)) return 9;
  return mode == "exit-code" ? 3 : 0;
}
