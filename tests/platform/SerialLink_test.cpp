/*
 * Checks serial ports against pseudo-terminals and log files against temporary folders, so no
 * hardware is needed. A port test opens a master and slave pair, maps a COM number to the slave's
 * path in a table shared by all port objects, and plays the far device through the master end. A
 * log test fixes the clock first, since each written line carries the time, and reads the file
 * back once the log is closed or gone. The table rows, the temporary folders and the current
 * folder outlive the objects under test, so the last steps of a test put them back.
 */
#include "platform/Clock.h"
#include "platform/CommLogFile.h"
#include "platform/Messages.h"
#include "platform/Paths.h"
#include "platform/SerialPort.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(CSerialPort, OnlyRowsOfThePortTableOpenAndTheLineIsRawAndNonBlocking)
{
    int nMaster = -1, nSlave = -1;
    char szName[256] = {};
    ASSERT_EQ(::openpty(&nMaster, &nSlave, szName, nullptr, nullptr), 0);
    // The table is static: this row holds for every port object until it is blanked at the end of
    // the test.
    CSerialPort::SetPortDevice(51, szName);
    EXPECT_EQ(CSerialPort::GetPortDevice("COM51"), szName);
    EXPECT_EQ(CSerialPort::GetPortDevice("COM1"), "/dev/ttyS0");
    // Names with a path, in lower case or without digits, and the numbers 0 and 99, give an empty
    // device; none is passed through as a path of its own.
    for (const char* pszName : {"COM0", "COM99", "COM5/../x", "/dev/tty", "com51", "COM"})
        EXPECT_EQ(CSerialPort::GetPortDevice(pszName), "") << pszName;

    CSerialPort port;
    port.SetPortName("COM52");
    EXPECT_FALSE(port.Open());
    EXPECT_EQ(port.GetErrorText(), "COM52的开启失败了");

    port.SetPortName("COM51");
    ASSERT_TRUE(port.Open());
    EXPECT_TRUE(port.GetErrorText().empty());
    std::string str;
    EXPECT_FALSE(port.Read(str)); // nothing queued: no wait
    // The literal is split because \x takes every hex digit that follows, so "\x02b31" would be a
    // single escape. The frame has no newline, and a line in canonical mode would hold it back.
    ASSERT_EQ(::write(nMaster,
                      "\x02"
                      "b31\x03",
                      5),
              5);
    ASSERT_TRUE(port.Read(str));
    EXPECT_EQ(str, "\x02"
                   "b31\x03");
    ASSERT_TRUE(port.Write("\x02"
                           "B11\x03\n"));
    char buffer[16] = {};
    // Six bytes were written, the newline being the last. With output translation the newline
    // would become CR LF and seven would arrive.
    EXPECT_EQ(::read(nMaster, buffer, sizeof buffer), 6); // no line translation
    port.SetPortName("COM2");                             // a new name closes the port
    EXPECT_FALSE(port.IsOpen());
    EXPECT_FALSE(port.Write("x"));
    EXPECT_EQ(port.GetErrorText(), "向COM2的写入失败了");

    // Blanks the row so that a later test does not meet the path of a slave that is closed below.
    CSerialPort::SetPortDevice(51, "");
    ::close(nSlave);
    ::close(nMaster);
}

TEST(CCommLogFile, LinesCarryKindAndTimeAnEmptyLogIsRemovedAndNamesStayInTheFolder)
{
    // The fraction .5 is half a day, hence noon.
    CScopedTestClock clock(39115.5); // 12:00:00
    const fs::path folder = qpath::CreateTempFolder("commlog");
    {
        CCommLogFile log;
        ASSERT_TRUE(log.Open(folder.string(), "../../etc/x\\y:z\n", 0, false));
        // Each ".." gives two underscores and its slash a third, so six stand before "etc"; slash,
        // backslash, colon and newline then give one each. The extension is added after this.
        EXPECT_EQ(fs::path(log.GetPath()), folder / "______etc_x_y_z_.log");
        log.Close();
        EXPECT_FALSE(fs::exists(folder / "______etc_x_y_z_.log"));
    }
    {
        CCommLogFile log;
        ASSERT_TRUE(log.Open(folder.string(), "DIM", 0, false));
        log.WriteLine('S', "\x02"
                           "B11\x03");
        log.WriteError("broken");
    }
    // The block above has ended, so the log object is gone before the file is read.
    std::ifstream in(folder / "DIM.log", std::ios::binary);
    const std::string strText{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(strText, "S 12:00:00 \x02"
                       "B11\x03\nE 12:00:00 broken\n");

    CScopedMessageRecorder messages;
    CCommLogFile log;
    // Open does not create a missing folder. It fails with a message, which the recorder above
    // catches.
    EXPECT_FALSE(log.Open((folder / "missing").string(), "DIM", 0, false));
    EXPECT_TRUE(messages.Contains("不能打开日志文件("));
    log.WriteLine('S', "nothing happens");
    fs::remove_all(folder);
}

TEST(QPath, SafeFileNamesCannotLeaveTheirFolder)
{
    // Separators, colons and control bytes become one underscore each, and a pair of dots becomes
    // two, so "a...b" keeps its third dot. An empty name becomes "_", while the bytes of UTF-8
    // characters pass unchanged.
    struct
    {
        const char* pszIn;
        const char* pszOut;
    } const aCases[] = {
        {"DIMLO_1", "DIMLO_1"}, {"..", "__"},       {"a/b\\c", "a_b_c"}, {"C:x", "C_x"}, {"", "_"},
        {"x\x7f\t", "x__"},     {"a...b", "a__.b"}, {"名前", "名前"},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(qpath::MakeSafeFileName(c.pszIn), c.pszOut) << c.pszIn;
}

TEST(CSerialPort, LineSettingsReadsAndErrorsFollowThePort)
{
    int nMaster = -1, nSlave = -1;
    char szName[256] = {};
    ASSERT_EQ(::openpty(&nMaster, &nSlave, szName, nullptr, nullptr), 0);
    CSerialPort::SetPortDevice(53, szName);
    // A pseudo-terminal keeps no character size or parity: the settings are read back from the
    // port, and the line is raw.
    EXPECT_FALSE(CSerialPort().IsEightBitsNoParity());
    // Neither temporary port is opened, so the answer comes from the setting given at
    // construction.
    EXPECT_TRUE(CSerialPort(CSerialPort::LINE_8N1).IsEightBitsNoParity());
    CSerialPort port;
    port.SetPortName("COM53");
    ASSERT_TRUE(port.Open()) << port.GetErrorText();
    termios tio{};
    // The test's own slave descriptor leads to the same terminal as the port, so it shows what
    // Open has set.
    ASSERT_EQ(::tcgetattr(nSlave, &tio), 0);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ(::cfgetospeed(&tio), static_cast<speed_t>(B9600));
    port.SetPortName("COM53"); // the same name keeps the port open
    EXPECT_TRUE(port.IsOpen());
    // The length is given by hand because the text holds a zero byte. The "cd" behind it is
    // dropped, not queued: a later read of this port finds nothing.
    ASSERT_EQ(::write(nMaster, "ab\0cd", 5), 5);
    std::string str;
    ASSERT_TRUE(port.Read(str));
    EXPECT_EQ(str, "ab"); // cut at the zero byte

    // A failed write leaves its text; an empty read keeps it until the next open or close.
    CSerialPort other;
    other.SetPortName("COM54");
    EXPECT_FALSE(other.Write("x"));
    EXPECT_FALSE(other.Read(str));
    EXPECT_EQ(other.GetErrorText(), "向COM54的写入失败了");
    EXPECT_FALSE(port.Read(str));
    EXPECT_TRUE(port.GetErrorText().empty());
    // A failed open keeps the system's error code with its text; a close clears both.
    EXPECT_FALSE(other.Open());
    EXPECT_EQ(other.GetErrorText(), "COM54的开启失败了");
    EXPECT_EQ(other.GetSystemError(), ENOENT);
    other.Close();
    EXPECT_TRUE(other.GetErrorText().empty());
    EXPECT_EQ(other.GetSystemError(), 0);

    // A read of more than the buffer takes 1023 bytes and leaves the rest queued.
    const std::string strLong(1500, 'x');
    // The pause after this write lets the terminal pass the whole block on; Read does not wait and
    // could otherwise find only a part.
    ASSERT_EQ(::write(nMaster, strLong.data(), strLong.size()), 1500);
    ::usleep(20000);
    ASSERT_TRUE(port.Read(str));
    EXPECT_EQ(str.size(), 1023u);
    ASSERT_TRUE(port.Read(str));
    EXPECT_EQ(str.size(), 477u);
    port.Close();
    CSerialPort::SetPortDevice(53, "");
    ::close(nSlave);
    ::close(nMaster);
}

TEST(CCommLogFile, AnEarlierLogStaysAndTheFolderSeparatorIsAddedOnce)
{
    CScopedTestClock clock(39115.5);
    const fs::path folder = qpath::CreateTempFolder("commlog");
    {
        CCommLogFile log;
        ASSERT_TRUE(log.Open(folder.string(), "DAY", 7, false));
        log.WriteLine('R', "first");
    }
    for (const std::string& strFolder : {folder.string(), folder.string() + "/"})
    {
        CCommLogFile log;
        // These opens write no line, yet the file stays because it already holds one. Its size
        // afterwards must still be that of the single first line.
        ASSERT_TRUE(log.Open(strFolder, "DAY", 7, false));
        EXPECT_EQ(fs::path(log.GetPath()), folder / "DAY.log");
    }
    EXPECT_EQ(fs::file_size(folder / "DAY.log"), std::string("R 12:00:00 first\n").size());
    {
        CCommLogFile log; // overwriting without a line leaves no file
        // The last argument true empties the earlier file, so the log ends without content and is
        // removed.
        ASSERT_TRUE(log.Open(folder.string(), "DAY", 7, true));
    }
    EXPECT_FALSE(fs::exists(folder / "DAY.log"));

    // No folder: the log lies in the current folder under its bare name.
    const fs::path previous = fs::current_path();
    // The current folder belongs to the whole process, so it is noted first and set back before
    // this folder is deleted.
    fs::current_path(folder);
    {
        CCommLogFile log;
        ASSERT_TRUE(log.Open("", "DAY", 7, false));
        EXPECT_EQ(log.GetPath(), "DAY.log");
        log.WriteLine('S', "here");
    }
    fs::current_path(previous);
    EXPECT_EQ(fs::file_size(folder / "DAY.log"), std::string("S 12:00:00 here\n").size());
    fs::remove_all(folder);
}
