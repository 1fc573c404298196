// The store's hive files are ordinary SQLite databases in WAL mode that the
// sqlite3 tool reads: names as they were spelt, values byte for byte.
#include "platform/registry/sqliteregistrystore.h"
#include "support/testfolder.h"
#include "support/toolrunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace platform
{
namespace
{

// Runs the sqlite3 tool on the file with one statement and answers its output.
std::string RunSqliteTool(const std::filesystem::path& pathFile, const std::string& sSql)
{
    const toolrunner::ToolResult oResult =
        toolrunner::RunTool("sqlite3 -batch '" + pathFile.string() + "' \"" + sSql + "\"",
                            toolrunner::ErrorOutputEnum::Capture);
    if (oResult.iExitCode != 0)
        return oResult.sOutput + "(exit " + std::to_string(oResult.iExitCode) + ")";
    return oResult.sOutput;
}

TEST(RegistrySqliteToolTest, TheToolReadsTheHiveAsWritten)
{
    const std::filesystem::path pathFolder = testfolder::FreshFolder("tool");
    {
        SqliteRegistryStore oStore({pathFolder, "boot-1", 2000});
        const std::vector<std::uint8_t> vbBytes{0x00, 0x01, 0xFF};
        ASSERT_EQ(oStore.SetValue(u"HKLM\\SOFTWARE\\Kéy€", u"Bytes", 0x12345678, vbBytes),
                  ERROR_SUCCESS);
        ASSERT_EQ(oStore.SetValue(u"HKLM\\software\\KÉY€", u"Grüße", REG_DWORD,
                                  std::vector<std::uint8_t>{7, 0, 0, 0}),
                  ERROR_SUCCESS);
    }
    const std::filesystem::path pathFile = pathFolder / "machine.db";
    EXPECT_EQ(RunSqliteTool(pathFile, "PRAGMA journal_mode;"), "wal\n");
    EXPECT_EQ(RunSqliteTool(pathFile, "PRAGMA encoding;"), "UTF-16le\n");
    EXPECT_EQ(RunSqliteTool(pathFile, "PRAGMA integrity_check;"), "ok\n");
    EXPECT_EQ(
        RunSqliteTool(pathFile, "SELECT name FROM keys WHERE parent IS NOT NULL ORDER BY id;"),
        "SOFTWARE\nKéy€\n");
    EXPECT_EQ(RunSqliteTool(pathFile, "SELECT name, type, hex(data) FROM vals ORDER BY rowid;"),
              "Bytes|305419896|0001FF\nGrüße|4|07000000\n");
}

}  // namespace
}  // namespace platform
