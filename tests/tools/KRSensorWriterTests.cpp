/*
 * Checks which tool runs a fan speed leads to, with a fake script at the installed path that logs
 * its arguments. expectWrites sends a table of speeds and fans through one writer and empties the
 * log after each row, so a row sees only its own runs. The last test calls SMCWrapper directly
 * with a tool that is missing, not executable or failing.
 */
#include "core/sensing/KRSensorWriter.h"
#include "core/sensing/SMCWrapper.h"
#include "tests/tools/KRFakeSMCTool.h"

#include <QtCore/QFile>
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct Write {
    unsigned long speed;
    unsigned long fan;
    bool autoMode;
    bool result;
    QStringList runs;
};

void expectWrites(const std::vector<Write>& writes, KRFakeSMCTool& tool) {
    KRSensorWriter writer;
    for (const Write& w : writes) {
        EXPECT_EQ(writer.setSpeed(w.speed, w.fan, w.autoMode), w.result) << w.speed << " " << w.fan;
        EXPECT_EQ(tool.takeRuns(), w.runs) << w.speed << " " << w.fan;
    }
}

} // namespace

TEST(KRSensorWriter, T2MachinesWriteTheModeAndTheTargetAsAFloat) {
    // Set before expectWrites creates the writer.
    setenv("KELVARA_MACHINE", "MacBookPro15,1", 1);
    KRFakeSMCTool tool;
    // The target is a 32-bit float, low byte first: 2000 is 0x44fa0000 and goes out as 0000fa44.
    // It is written in automatic mode too. Fans past 9 go on with letters, 10 as A and 19 as J;
    // fan 20 has no character, so the tool is not run at all.
    expectWrites({{2000, 0, false, true, {"-k F0Md -w 01", "-k F0Tg -w 0000fa44"}},
                  {2000, 0, true, true, {"-k F0Md -w 00", "-k F0Tg -w 0000fa44"}},
                  {1200, 0, false, true, {"-k F0Md -w 01", "-k F0Tg -w 00009644"}},
                  {0, 0, true, true, {"-k F0Md -w 00", "-k F0Tg -w 00000000"}},
                  {2000, 1, false, true, {"-k F1Md -w 01", "-k F1Tg -w 0000fa44"}},
                  {2000, 10, false, true, {"-k FAMd -w 01", "-k FATg -w 0000fa44"}},
                  {2000, 19, false, true, {"-k FJMd -w 01", "-k FJTg -w 0000fa44"}},
                  {2000, 20, false, false, {}}},
                 tool);

    // A refused mode write does not decide the outcome; the target write does.
    KRFakeSMCTool refusesMode(0, 3);
    expectWrites({{2000, 0, false, true, {"-k F0Md -w 01", "-k F0Tg -w 0000fa44"}}}, refusesMode);
    KRFakeSMCTool refusesTarget(3, 0);
    expectWrites({{2000, 0, false, false, {"-k F0Md -w 01", "-k F0Tg -w 0000fa44"}}},
                 refusesTarget);
}

TEST(KRSensorWriter, OlderMachinesWriteTheMinimumInQuarterRevolutions) {
    KRFakeSMCTool tool;
    // The value is the speed times four in two bytes, high byte first: 2000 gives 8000, or 1f40.
    // 16383 gives 65532, or fffc, the last that fits; 16384 would give 65536. The automatic flag
    // changes nothing here.
    expectWrites({{2000, 0, false, true, {"-k F0Mn -w 1f40"}},
                  {2000, 0, true, true, {"-k F0Mn -w 1f40"}},
                  {1200, 1, false, true, {"-k F1Mn -w 12c0"}},
                  {0, 0, false, true, {"-k F0Mn -w 0000"}},
                  {2000, 10, false, true, {"-k FAMn -w 1f40"}},
                  {16383, 0, false, true, {"-k F0Mn -w fffc"}},
                  // Too fast for the two-byte key, or a fan without a key character.
                  {16384, 0, false, false, {}},
                  {2000, 20, false, false, {}}},
                 tool);
}

TEST(KRSensorWriter, AToolThatIsMissingCannotRunOrFailsGivesNo) {
    SMCWrapper smc;
    // The temporary object writes a script just to learn the path; removing it leaves no tool
    // there.
    const QString path = KRFakeSMCTool(0).path();
    QFile::remove(path);
    EXPECT_FALSE(smc.setExternalValue("1f40", "F0Mn"));

    KRFakeSMCTool notExecutable;
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_FALSE(smc.setExternalValue("1f40", "F0Mn"));
    // Without an execute bit not even root can start the script. The empty log tells this apart
    // from a script that ran and failed.
    EXPECT_TRUE(notExecutable.takeRuns().isEmpty());

    // Writes the script at the same path again and gives back the execute bit.
    KRFakeSMCTool failing(3);
    EXPECT_FALSE(smc.setExternalValue("1f40", "F0Mn"));
    EXPECT_EQ(failing.takeRuns(), QStringList{"-k F0Mn -w 1f40"});

    KRFakeSMCTool working(0);
    EXPECT_TRUE(smc.setExternalValue("1f40", "F0Mn"));
}
