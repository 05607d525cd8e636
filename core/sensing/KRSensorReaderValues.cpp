/*
 * Keeps the built-in sensor names in constant tables, one for each kind of SMC reading and one for
 * HID services, and turns them into KRSensor objects on request. The SMC path filters the rows by
 * the machine's processor family, appends the survivors table by table, and then fills the
 * graphics processor's name into those that hold a placeholder. The HID path converts its table
 * whole, without a filter. The two name lookups supply the texts for the placeholder, so a caller
 * runs them first and passes their results in. Nothing here changes after start-up; the tables are
 * only read.
 */
#include "core/sensing/KRSensorReaderValues.h"

#include "core/data/KRStringExtension.h"

namespace {

// One catalogue entry. It holds plain pointers and numbers rather than QString so that whole
// tables can be constexpr; the conversion to QString happens when a sensor is made. The
// initialisers below are positional, so a change in the order of the fields must be carried
// through every row.
struct Row {
    // An SMC key has four characters, with "%" taking the place of one of them, and case counts:
    // "TCXC" and "TCXc" are two different keys. In the HID table this is a longer product name
    // instead.
    const char* key;
    // Not unique, so it can't identify a sensor: five different keys are called "CPU SA Core". It
    // may hold "%" for a number and, in SMC rows, "{GPU}" for the graphics processor.
    const char* name;
    KRSensorGroup group;
    // A bit mask, not a single family: several KRSensorPlatform values may be combined, which is
    // why it is an unsigned long and is cast back when the sensor is made.
    unsigned long platform;
    // Passed on to the sensor unchanged. In these tables it is set only on rows of the CPU and GPU
    // groups, and only for temperatures.
    bool average;
};

// Short names for the masks keep the rows readable. A row with this mask stays in the list for
// each family whose bit the mask includes.
constexpr unsigned long allFamilies = KRSensorPlatformAll;
constexpr unsigned long appleSilicon = KRSensorPlatformAppleSilicon;
// The M1 variants share one set of rows because their keys carry the same names here. M2 is kept
// apart since it uses some of the same keys for other cores: "Tp09" is Efficiency Core 1 in the M1
// rows but Performance Core 2 in the M2 row.
constexpr unsigned long m1Families =
    KRSensorPlatformM1 | KRSensorPlatformM1Pro | KRSensorPlatformM1Max | KRSensorPlatformM1Ultra;

// Some keys occur twice with masks that don't overlap, for example "Tp05" for M1 and M2, or "Tp0P"
// for M1 and Intel. The family filter then picks the right name, so a new row for an existing key
// needs a mask that shares no family with the old one. With an unrecognised family (0) both rows
// stay in the list, in the order written here. The rows with "{GPU}" are all in this table.
constexpr Row temperatureRows[] = {
    {"TC0P", "CPU Proximity", KRSensorGroupCPU, allFamilies, false},
    {"TCXC", "CPU PECI Die", KRSensorGroupCPU, allFamilies, false},
    {"TCXc", "CPU PECI Die", KRSensorGroupCPU, allFamilies, false},
    {"TC0H", "CPU Heatsink", KRSensorGroupCPU, allFamilies, false},
    {"TC0D", "CPU Package", KRSensorGroupCPU, allFamilies, false},
    {"TC0E", "CPU SA Core", KRSensorGroupCPU, allFamilies, false},
    {"TC0F", "CPU SA Core", KRSensorGroupCPU, allFamilies, false},
    {"TCSA", "CPU SA Core", KRSensorGroupCPU, allFamilies, false},
    {"TCSC", "CPU SA Core", KRSensorGroupCPU, allFamilies, false},
    {"TCSc", "CPU SA Core", KRSensorGroupCPU, allFamilies, false},
    {"TC%C", "CPU Core %", KRSensorGroupCPU, allFamilies, true},
    {"TC%c", "CPU core %", KRSensorGroupCPU, allFamilies, true},
    {"TCAH", "CPU 1 Heatsink Alt.", KRSensorGroupCPU, allFamilies, false},
    {"TCAD", "CPU 1 Package Alt.", KRSensorGroupCPU, allFamilies, false},
    {"TC1P", "CPU 2 Proximity", KRSensorGroupCPU, allFamilies, false},
    {"TC1H", "CPU 2 Heatsink", KRSensorGroupCPU, allFamilies, false},
    {"TC1D", "CPU 2 Package", KRSensorGroupCPU, allFamilies, false},
    {"TC1E", "CPU 2", KRSensorGroupCPU, allFamilies, false},
    {"TC1F", "CPU 2", KRSensorGroupCPU, allFamilies, false},
    {"TCBH", "CPU 2 Heatsink Alt.", KRSensorGroupCPU, allFamilies, false},
    {"TCBD", "CPU 2 Package Alt.", KRSensorGroupCPU, allFamilies, false},
    {"Tp09", "CPU Efficiency Core 1", KRSensorGroupCPU, m1Families, true},
    {"Tp0T", "CPU Efficiency Core 2", KRSensorGroupCPU, m1Families, true},
    {"Tp01", "CPU Performance Core 1", KRSensorGroupCPU, m1Families, true},
    {"Tp05", "CPU Performance Core 2", KRSensorGroupCPU, m1Families, true},
    {"Tp0D", "CPU Performance Core 3", KRSensorGroupCPU, m1Families, true},
    {"Tp0H", "CPU Performance Core 4", KRSensorGroupCPU, m1Families, true},
    {"Tp0L", "CPU Performance Core 5", KRSensorGroupCPU, m1Families, true},
    {"Tp0P", "CPU Performance Core 6", KRSensorGroupCPU, m1Families, true},
    {"Tp0X", "CPU Performance Core 7", KRSensorGroupCPU, m1Families, true},
    {"Tp0b", "CPU Performance Core 8", KRSensorGroupCPU, m1Families, true},
    {"Tp05", "CPU Efficiency Core 1", KRSensorGroupCPU, KRSensorPlatformM2, true},
    {"Tp0D", "CPU Efficiency Core 2", KRSensorGroupCPU, KRSensorPlatformM2, true},
    {"Tp0j", "CPU Efficiency Core 3", KRSensorGroupCPU, KRSensorPlatformM2, true},
    {"Tp0r", "CPU Efficiency Core 4", KRSensorGroupCPU, KRSensorPlatformM2, true},
    {"Tp01", "CPU Performance Core 1", KRSensorGroupCPU, KRSensorPlatformM2, true},
    {"Tp09", "CPU Performance Core 2", KRSensorGroupCPU, KRSensorPlatformM2, true},
    {"Tp0f", "CPU Performance Core 3", KRSensorGroupCPU, KRSensorPlatformM2, true},
    {"Tp0n", "CPU Performance Core 4", KRSensorGroupCPU, KRSensorPlatformM2, true},
    {"TCGC", "GPU Intel PECI", KRSensorGroupGPU, allFamilies, false},
    {"TCGc", "GPU Intel PECI", KRSensorGroupGPU, allFamilies, false},
    {"TG0P", "GPU {GPU} Proximity", KRSensorGroupGPU, allFamilies, false},
    {"TG0D", "GPU Die Analog", KRSensorGroupGPU, allFamilies, false},
    {"TG1D", "GPU Die Digital", KRSensorGroupGPU, allFamilies, false},
    {"TG0H", "GPU Heatsink", KRSensorGroupGPU, allFamilies, false},
    {"TG1H", "GPU Heatsink", KRSensorGroupGPU, allFamilies, false},
    {"TGVP", "GPU {GPU} Memory Proximity", KRSensorGroupGPU, allFamilies, false},
    {"TGDD", "GPU {GPU} PECI", KRSensorGroupGPU, allFamilies, false},
    {"Tg05", "GPU 1", KRSensorGroupGPU, m1Families, true},
    {"Tg0D", "GPU 2", KRSensorGroupGPU, m1Families, true},
    {"Tg0L", "GPU 3", KRSensorGroupGPU, m1Families, true},
    {"Tg0T", "GPU 4", KRSensorGroupGPU, m1Families, true},
    {"Tg0f", "GPU 1", KRSensorGroupGPU, KRSensorPlatformM2, true},
    {"Tg0n", "GPU 2", KRSensorGroupGPU, KRSensorPlatformM2, true},
    {"Ts0S", "Memory Proximity", KRSensorGroupMemory, allFamilies, false},
    {"TM0P", "Memory Bank A1", KRSensorGroupMemory, allFamilies, false},
    {"TM1P", "Memory Bank A2", KRSensorGroupMemory, allFamilies, false},
    {"TM8P", "Memory Bank B1", KRSensorGroupMemory, allFamilies, false},
    {"TM9P", "Memory Bank B2", KRSensorGroupMemory, allFamilies, false},
    {"TM0S", "Memory Module A1", KRSensorGroupMemory, allFamilies, false},
    {"TM1S", "Memory Module A2", KRSensorGroupMemory, allFamilies, false},
    {"TM8S", "Memory Module B1", KRSensorGroupMemory, allFamilies, false},
    {"TM9S", "Memory Module B2", KRSensorGroupMemory, allFamilies, false},
    {"TN0D", "Northbridge Die", KRSensorGroupMainboard, allFamilies, false},
    {"TN0P", "Northbridge Proximity 1", KRSensorGroupMainboard, allFamilies, false},
    {"TN1P", "Northbridge Proximity 2", KRSensorGroupMainboard, allFamilies, false},
    {"TN0C", "MCH Die", KRSensorGroupMainboard, allFamilies, false},
    {"TN0H", "MCH Heatsink", KRSensorGroupMainboard, allFamilies, false},
    {"TP0D", "PCH Die", KRSensorGroupMainboard, allFamilies, false},
    {"TPCD", "PCH Die", KRSensorGroupMainboard, allFamilies, false},
    {"TP0P", "PCH Proximity", KRSensorGroupMainboard, allFamilies, false},
    {"Th0H", "Heatpipe 1", KRSensorGroupMainboard, KRSensorPlatformIntel, false},
    {"Th2H", "Left Fin Stack", KRSensorGroupMainboard, KRSensorPlatformIntel, false},
    {"Th1H", "Right Fin Stack", KRSensorGroupMainboard, KRSensorPlatformIntel, false},
    {"Tm0P", "Mainboard Proximity", KRSensorGroupMainboard, allFamilies, false},
    {"Ts0P", "Palm Rest", KRSensorGroupMainboard, allFamilies, false},
    {"Ts1P", "Palm Rest 2", KRSensorGroupMainboard, allFamilies, false},
    {"Tb0P", "BLC Proximity", KRSensorGroupMainboard, allFamilies, false},
    {"TS0C", "Expansion Slots", KRSensorGroupMainboard, allFamilies, false},
    {"TA0S", "PCI Slot 1 Pos 1", KRSensorGroupMainboard, allFamilies, false},
    {"TA1S", "PCI Slot 1 Pos 2", KRSensorGroupMainboard, allFamilies, false},
    {"TA2S", "PCI Slot 2 Pos 1", KRSensorGroupMainboard, allFamilies, false},
    {"TA3S", "PCI Slot 2 Pos 2", KRSensorGroupMainboard, allFamilies, false},
    {"TaLC", "Airflow Left", KRSensorGroupMainboard, allFamilies, false},
    {"TaRC", "Airflow Right", KRSensorGroupMainboard, allFamilies, false},
    {"TTLD", "Thunderbolt Left Proximity", KRSensorGroupMainboard, allFamilies, false},
    {"TTRD", "Thunderbolt Right Proximity", KRSensorGroupMainboard, allFamilies, false},
    {"TI%P", "Thunderbolt %", KRSensorGroupMainboard, allFamilies, false},
    {"TZ%C", "Thermal Zone %", KRSensorGroupMainboard, allFamilies, false},
    {"TH0x", "NAND", KRSensorGroupMainboard, appleSilicon, false},
    {"TA%P", "Airflow %", KRSensorGroupAirflow, allFamilies, false},
    {"TW0P", "Airport Proximity", KRSensorGroupAirflow, allFamilies, false},
    {"TaLP", "Airflow left", KRSensorGroupAirflow, appleSilicon, false},
    {"TaRF", "Airflow right", KRSensorGroupAirflow, appleSilicon, false},
    {"TH%A", "SSD % (A)", KRSensorGroupSSD, allFamilies, false},
    {"TH%B", "SSD % (B)", KRSensorGroupSSD, allFamilies, false},
    {"TH%C", "SSD % (C)", KRSensorGroupSSD, allFamilies, false},
    {"TH%a", "SSD % (A)", KRSensorGroupSSD, allFamilies, false},
    {"TH%b", "SSD % (B)", KRSensorGroupSSD, allFamilies, false},
    {"TH%c", "SSD % (C)", KRSensorGroupSSD, allFamilies, false},
    {"TH0P", "HDD Bay 1", KRSensorGroupDrive, allFamilies, false},
    {"TH1P", "HDD Bay 2", KRSensorGroupDrive, allFamilies, false},
    {"TH2P", "HDD Bay 3", KRSensorGroupDrive, allFamilies, false},
    {"TH3P", "HDD Bay 4", KRSensorGroupDrive, allFamilies, false},
    {"TO0P", "Optical Drive", KRSensorGroupDrive, allFamilies, false},
    {"TB0T", "Battery Max", KRSensorGroupBattery, allFamilies, false},
    {"TB1T", "Battery 1", KRSensorGroupBattery, allFamilies, false},
    {"TB2T", "Battery 2", KRSensorGroupBattery, allFamilies, false},
    {"TB3T", "Battery", KRSensorGroupBattery, allFamilies, false},
    {"Tp0P", "Powerboard Proximity", KRSensorGroupPowerSupply, KRSensorPlatformIntel, false},
    {"Tp0C", "Power Supply 1 Alt.", KRSensorGroupPowerSupply, allFamilies, false},
    {"Tp1P", "Power Supply 2", KRSensorGroupPowerSupply, allFamilies, false},
    {"Tp1C", "Power Supply 2 Alt.", KRSensorGroupPowerSupply, allFamilies, false},
    {"Tp2P", "Power Supply 3", KRSensorGroupPowerSupply, allFamilies, false},
    {"Tp3P", "Power Supply 4", KRSensorGroupPowerSupply, allFamilies, false},
    {"Tp4P", "Power Supply 5", KRSensorGroupPowerSupply, allFamilies, false},
    {"Tp5P", "Power Supply 6", KRSensorGroupPowerSupply, allFamilies, false},
    {"TL0P", "LCD Proximity", KRSensorGroupDisplay, allFamilies, false},
};

// Every row here, as in the voltage and power tables, has the mask for all families and a clear
// average flag, so a new row limited to some machines needs its own mask. The unit is not stored
// in a row: the type given to appendRows says what the values measure.
constexpr Row currentRows[] = {
    {"IC0C", "CPU Core", KRSensorGroupCPU, allFamilies, false},
    {"IC1C", "CPU VccIO", KRSensorGroupCPU, allFamilies, false},
    {"IC2C", "CPU VccSA", KRSensorGroupCPU, allFamilies, false},
    {"IC0R", "CPU Highside", KRSensorGroupCPU, allFamilies, false},
    {"IC5R", "CPU DRAM", KRSensorGroupCPU, allFamilies, false},
    {"IC8R", "CPU PLL", KRSensorGroupCPU, allFamilies, false},
    {"IC0G", "CPU GFX", KRSensorGroupCPU, allFamilies, false},
    {"IC0M", "CPU Memory", KRSensorGroupCPU, allFamilies, false},
    {"IG0C", "GPU Rail", KRSensorGroupGPU, allFamilies, false},
    {"IG0R", "GPU (Core, FB, 1.0V)", KRSensorGroupGPU, allFamilies, false},
    {"IG1C", "GPU FB", KRSensorGroupGPU, allFamilies, false},
    {"IM0C", "Memory Controller", KRSensorGroupMemory, allFamilies, false},
    {"IM0R", "Memory Rail", KRSensorGroupMemory, allFamilies, false},
    {"IN0C", "MCH", KRSensorGroupMainboard, allFamilies, false},
    {"ID5R", "Mainboard S5 Rail", KRSensorGroupMainboard, allFamilies, false},
    {"IO0R", "Misc. Rail", KRSensorGroupMainboard, allFamilies, false},
    {"IHSC", "Thunderbolt", KRSensorGroupMainboard, allFamilies, false},
    {"IO3R", "Other 3.3V", KRSensorGroupMainboard, allFamilies, false},
    {"IO5R", "Other 5V", KRSensorGroupMainboard, allFamilies, false},
    {"IHDC", "SSD", KRSensorGroupSSD, allFamilies, false},
    {"IBAC", "Battery", KRSensorGroupBattery, allFamilies, false},
    {"IB0R", "Battery Rail", KRSensorGroupBattery, allFamilies, false},
    {"IPBR", "Charger BMON", KRSensorGroupBattery, allFamilies, false},
    {"ID0R", "DC In", KRSensorGroupPowerSupply, allFamilies, false},
};

// Two keys may share a name here as well: "VV1S" and "VH05" are both "Main 5V", and "VV9S" and
// "VD2R" are both "Main 12V". Each still becomes a sensor of its own.
constexpr Row voltageRows[] = {
    {"VCAC", "CPU IA", KRSensorGroupCPU, allFamilies, false},
    {"VCSC", "CPU System Agent", KRSensorGroupCPU, allFamilies, false},
    {"VC%C", "CPU Core %", KRSensorGroupCPU, allFamilies, false},
    {"VV1R", "CPU VTT", KRSensorGroupCPU, allFamilies, false},
    {"VCTC", "GPU Intel", KRSensorGroupGPU, allFamilies, false},
    {"VG0C", "GPU Vcore", KRSensorGroupGPU, allFamilies, false},
    {"VM0R", "Memory", KRSensorGroupMemory, allFamilies, false},
    {"VN1R", "PCH", KRSensorGroupMainboard, allFamilies, false},
    {"VN0C", "MCH", KRSensorGroupMainboard, allFamilies, false},
    {"VD5R", "Mainboard S5 Rail", KRSensorGroupMainboard, allFamilies, false},
    {"VP0R", "PBus", KRSensorGroupMainboard, allFamilies, false},
    {"Vp0C", "12V Vcc", KRSensorGroupMainboard, allFamilies, false},
    {"VV2S", "Main 3V", KRSensorGroupMainboard, allFamilies, false},
    {"VR3R", "Main 3.3V", KRSensorGroupMainboard, allFamilies, false},
    {"VV1S", "Main 5V", KRSensorGroupMainboard, allFamilies, false},
    {"VH05", "Main 5V", KRSensorGroupMainboard, allFamilies, false},
    {"VV9S", "Main 12V", KRSensorGroupMainboard, allFamilies, false},
    {"VD2R", "Main 12V", KRSensorGroupMainboard, allFamilies, false},
    {"VV7S", "Auxiliary 3V", KRSensorGroupMainboard, allFamilies, false},
    {"VV3S", "Standby 3V", KRSensorGroupMainboard, allFamilies, false},
    {"VV8S", "Standby 5V", KRSensorGroupMainboard, allFamilies, false},
    {"VeES", "PCIe 12V", KRSensorGroupMainboard, allFamilies, false},
    {"VBAT", "Battery", KRSensorGroupBattery, allFamilies, false},
    {"Vb0R", "CMOS Battery", KRSensorGroupBattery, allFamilies, false},
    {"VD0R", "DC In", KRSensorGroupPowerSupply, allFamilies, false},
};

// The pattern "PC%C" with index 3 spells "PC3C", which also has a row of its own in the memory
// group further down. Moving either row past the other changes which of the two comes first for
// that key.
constexpr Row powerRows[] = {
    {"PCPT", "CPU Package total", KRSensorGroupCPU, allFamilies, false},
    {"PC%C", "CPU Core %", KRSensorGroupCPU, allFamilies, false},
    {"PCPC", "CPU Cores", KRSensorGroupCPU, allFamilies, false},
    {"PCPG", "CPU GFX", KRSensorGroupCPU, allFamilies, false},
    {"PCPD", "CPU DRAM", KRSensorGroupCPU, allFamilies, false},
    {"PCTR", "CPU Total", KRSensorGroupCPU, allFamilies, false},
    {"PCPL", "CPU Total", KRSensorGroupCPU, allFamilies, false},
    {"PC1R", "CPU Rail", KRSensorGroupCPU, allFamilies, false},
    {"PC5R", "CPU S0 Rail", KRSensorGroupCPU, allFamilies, false},
    {"PC0G", "CPU GFX", KRSensorGroupCPU, allFamilies, false},
    {"PCEC", "CPU VccEDRAM", KRSensorGroupCPU, allFamilies, false},
    {"PCPR", "CPU Package total (SMC)", KRSensorGroupCPU, allFamilies, false},
    {"PCAM", "CPU Core (IMON)", KRSensorGroupCPU, allFamilies, false},
    {"PGTR", "GPU Total", KRSensorGroupGPU, allFamilies, false},
    {"PG0R", "GPU Rail", KRSensorGroupGPU, allFamilies, false},
    {"PCGC", "Intel GPU", KRSensorGroupGPU, allFamilies, false},
    {"PCGM", "Intel GPU (IMON)", KRSensorGroupGPU, allFamilies, false},
    {"PM0R", "Memory Rail", KRSensorGroupMemory, allFamilies, false},
    {"PC3C", "Memory Rail", KRSensorGroupMemory, allFamilies, false},
    {"PN0C", "MCH", KRSensorGroupMainboard, allFamilies, false},
    {"PN1R", "PCH Rail", KRSensorGroupMainboard, allFamilies, false},
    {"PC0R", "Mainboard S0 Rail", KRSensorGroupMainboard, allFamilies, false},
    {"PD0R", "Mainboard S0 Rail", KRSensorGroupMainboard, allFamilies, false},
    {"PD5R", "Mainboard S5 Rail", KRSensorGroupMainboard, allFamilies, false},
    {"PH02", "Main 3.3V Rail", KRSensorGroupMainboard, allFamilies, false},
    {"PH05", "Main 5V Rail", KRSensorGroupMainboard, allFamilies, false},
    {"Pp0R", "12V Rail", KRSensorGroupMainboard, allFamilies, false},
    {"PD2R", "Main 12V Rail", KRSensorGroupMainboard, allFamilies, false},
    {"PO0R", "Misc. Rail", KRSensorGroupMainboard, allFamilies, false},
    {"PSTR", "System Total", KRSensorGroupMainboard, allFamilies, false},
    {"PBLC", "Battery Rail", KRSensorGroupBattery, allFamilies, false},
    {"PB0R", "Battery Rail", KRSensorGroupBattery, allFamilies, false},
    {"PPBR", "Battery Rail", KRSensorGroupBattery, allFamilies, false},
    {"PDTR", "DC In Total", KRSensorGroupPowerSupply, allFamilies, false},
};

// The keys are product names and must match in spelling, spaces and case, with "%" wherever the
// number stands, even in the middle as in "NAND CH% temp". "gas gauge battery" has no number and
// so names a single sensor. The masks are handed to the sensors but don't filter anything, since
// getDefaultHIDSensors takes every row.
constexpr Row hidRows[] = {
    {"pACC MTR Temp Sensor%", "CPU Performance Core %", KRSensorGroupCPU, allFamilies, true},
    {"eACC MTR Temp Sensor%", "CPU Efficiency Core %", KRSensorGroupCPU, allFamilies, true},
    {"GPU MTR Temp Sensor%", "GPU Core %", KRSensorGroupGPU, allFamilies, true},
    {"SOC MTR Temp Sensor%", "SOC Core %", KRSensorGroupMainboard, allFamilies, false},
    {"ANE MTR Temp Sensor%", "Neural Engine %", KRSensorGroupMainboard, allFamilies, false},
    {"ISP MTR Temp Sensor%", "Airport %", KRSensorGroupAirflow, allFamilies, false},
    {"NAND CH% temp", "Disk %", KRSensorGroupSSD, allFamilies, false},
    {"gas gauge battery", "Battery", KRSensorGroupBattery, allFamilies, false},
    {"PMGR SOC Die Temp Sensor%", "Power Manager Die %", KRSensorGroupPowerSupply, allFamilies,
     false},
    {"PMU tdev%", "Power Management Unit Dev %", KRSensorGroupPowerSupply, allFamilies, false},
    {"PMU tdie%", "Power Management Unit Die %", KRSensorGroupPowerSupply, allFamilies, false},
};

// Must stay identical to the text used in the rows, braces included; a row with another spelling
// would keep its placeholder in the displayed name.
const QString gpuPlaceholder = QStringLiteral("{GPU}");

// Adds the rows of one table that suit the machine to the end of the list, keeping their order.
// Taking the array by reference lets the compiler deduce N, so tables of any length work without a
// separate count that could go stale.
template <std::size_t N>
void appendRows(std::vector<std::shared_ptr<KRSensor>>& sensors, const Row (&rows)[N],
                KRSensorType type, unsigned long platform) {
    for (const Row& row : rows) {
        // The row must contain all the bits of the machine's value, not just one. Take a row mask
        // of 3: for machine 2, 3 & 2 is 2, so the row is kept; for machine 4 the result is 0, so
        // it is skipped; for machine 6 it is 2, not 6, so it is skipped too. For machine 0 the
        // result is 0, equal to the machine's value, and every row passes. A plain test for a
        // non-zero result would drop every row in that last case.
        if ((row.platform & platform) != platform) {
            continue;
        }
        const QString name = QString::fromUtf8(row.name);
        // The sensor gets the row's whole mask, not the family of this machine, so a row for the
        // M1 variants keeps all four bits. A key pattern goes in unexpanded, with its "%" still in
        // both key and name.
        sensors.push_back(
            KRSensor::instanceWithKey(QString::fromUtf8(row.key), name, type, row.group,
                                      static_cast<KRSensorPlatform>(row.platform), row.average));
    }
}

// Finds the graphics processor whose name goes into the sensor names. The pointer refers to an
// element of the caller's vector, so it must not outlive that vector or any change to it; null
// means there is no such processor.
const KRGPUInfo* dedicatedGPU(const std::vector<KRGPUInfo>& gpus) {
    // Any count but two gives no name, even when a dedicated processor is present: a list of one
    // dedicated processor returns null here, and so does an empty list.
    if (gpus.size() != 2) {
        return nullptr;
    }
    // Walking backwards makes the later entry win. If both are dedicated the second is returned,
    // if only the first is then the first, and if neither is the loop ends and null follows.
    for (auto it = gpus.rbegin(); it != gpus.rend(); ++it) {
        if (it->isDedicated) {
            // Dereferencing first and then taking the address turns the reverse iterator into a
            // plain pointer to the element itself, not to a copy.
            return &*it;
        }
    }
    return nullptr;
}

} // namespace

// Builds the list in two passes: the tables are appended first, then the placeholders are replaced
// in the finished sensors. This keeps appendRows free of graphics processor names, which the other
// tables don't need.
std::vector<std::shared_ptr<KRSensor>>
KRSensorReaderValues::getDefaultSMCSensors(unsigned long platform, const QString& dedicatedGPUName,
                                           const QString& dedicatedGPUShortName) {
    std::vector<std::shared_ptr<KRSensor>> sensors;
    // An upper bound that spares reallocation while appending; the list ends up shorter when the
    // family filter leaves rows out. A further table should be added to this sum as well as to the
    // calls below.
    sensors.reserve(std::size(temperatureRows) + std::size(currentRows) + std::size(voltageRows) +
                    std::size(powerRows));
    // The order of these four calls is part of the catalogue's order: all temperatures come before
    // the currents, then voltages, then power. Each call must pair a table with its own type, as
    // the rows carry none and the compiler can't notice a mix-up.
    appendRows(sensors, temperatureRows, KRSensorTypeTemperature, platform);
    appendRows(sensors, currentRows, KRSensorTypeCurrent, platform);
    appendRows(sensors, voltageRows, KRSensorTypeVoltage, platform);
    appendRows(sensors, powerRows, KRSensorTypePower, platform);
    for (const auto& sensor : sensors) {
        // Only the name is tested, and both names are then replaced. A placeholder that stood in
        // the full name alone would therefore stay there.
        if (sensor->name().contains(gpuPlaceholder)) {
            // With the short name "ABC", "GPU {GPU} Proximity" becomes "GPU ABC Proximity". The
            // trimming matters for a placeholder at either end of a name, where an empty
            // replacement would leave a stray space.
            sensor->setName(KRStringExtension::trimWhitespace(
                KRStringExtension::replace(sensor->name(), gpuPlaceholder, dedicatedGPUShortName)));
            // The full name is read from the sensor only now, after setName, so this step relies
            // on setName leaving the placeholder in the full name. Otherwise the longer model name
            // would have nothing to replace.
            sensor->setFullName(KRStringExtension::trimWhitespace(
                KRStringExtension::replace(sensor->fullName(), gpuPlaceholder, dedicatedGPUName)));
        }
    }
    return sensors;
}

// Needs no machine description, unlike its SMC counterpart: there is no family filter, and none of
// the HID names holds the graphics processor placeholder.
std::vector<std::shared_ptr<KRSensor>> KRSensorReaderValues::getDefaultHIDSensors() {
    std::vector<std::shared_ptr<KRSensor>> sensors;
    // Exact rather than an upper bound, since each row yields one sensor.
    sensors.reserve(std::size(hidRows));
    for (const Row& row : hidRows) {
        // The type is fixed because all rows of this table are temperatures; a HID row of another
        // kind would need its type stored with it. The separate factory function is what
        // distinguishes these sensors from the SMC ones.
        sensors.push_back(KRSensor::hidSensorWithKey(
            QString::fromUtf8(row.key), QString::fromUtf8(row.name), KRSensorTypeTemperature,
            row.group, static_cast<KRSensorPlatform>(row.platform), row.average));
    }
    return sensors;
}

// Looks the processor up afresh on each call and returns its name by value, so the result stays
// valid after the vector is gone.
QString KRSensorReaderValues::dedicatedGPUName(const std::vector<KRGPUInfo>& gpus) {
    const KRGPUInfo* gpu = dedicatedGPU(gpus);
    // The null check comes first and short-circuits, so the pointer is never followed when no
    // processor was found. An empty model name is turned into a null string, which gives callers
    // one result for both cases.
    return gpu && !gpu->modelName.isEmpty() ? gpu->modelName : QString();
}

// Uses the same lookup as dedicatedGPUName, so for the same vector both names describe the same
// processor. They are checked separately, though: one can be null while the other holds text.
QString KRSensorReaderValues::dedicatedGPUShortName(const std::vector<KRGPUInfo>& gpus) {
    const KRGPUInfo* gpu = dedicatedGPU(gpus);
    return gpu && !gpu->shortModelName.isEmpty() ? gpu->shortModelName : QString();
}
