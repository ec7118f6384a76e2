// The Windows test program of the library: GoogleTest, or the port holder
// that the port-in-use test starts (windows_port_holder.h).

#include "hl20dll.h"
#include "windows_port_holder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cwchar>
#include <string>

int holdPort(const wchar_t* port)
{
    const int32_t opened = COM_Open(port);
    if (opened == HL20_OPEN_OK)
        std::printf("%s\n", kHeld);
    else
        std::printf("COM_Open returned %d\n", static_cast<int>(opened));
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    COM_Close();
    return opened == HL20_OPEN_OK ? 0 : 1;
}

int main(int argc, char** argv)
{
    const std::string option(kHoldPortOption, kHoldPortOption + std::wcslen(kHoldPortOption));
    if (argc == 3 && argv[1] == option) {
        const std::string name = argv[2];
        return holdPort(std::wstring(name.begin(), name.end()).c_str());
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
