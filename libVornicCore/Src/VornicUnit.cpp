/*
 * Converts between length units by way of the metre: three tables, tied together by unit number,
 * give a unit's metres, its display name and its accepted spellings. The static functions look
 * these up, and the matrix functions turn the resulting factor into a uniform scaling. An object
 * adds only a current unit and a flag, which are archived together; the flag is stored and
 * reported but never changes a factor or a matrix.
 */
#include "VornicUnit.h"

#include "VornicArchiveBase.h"

namespace Vornic
{

namespace
{

constexpr int kUnitCount = 31;

// Indexed by the enum value, so the row order must match enumLengthUnit and kUnitNames. Row 20 has
// no enumerator and acts as a metre, which keeps 21 and up in their places.
const double kMetresPerUnit[kUnitCount] = {1e-10, 1e-9, 1e-6, 0.001, 0.01, 0.1, 1.0, 10.0, 100.0, 1000.0, 1e6, 1e9,
	2.54e-8, 2.54e-5, 0.0254, 0.3048, 0.9144, 1.8288, 201.168, 1609.344, 1.0, 0.0254 / 72.0, 0.0042333333333333,
	1852.0, 185.2, 1495978706.0, 9460730472580800.0, 3.085677581306e16, 0.201168, 5.0292, 20.1168};

const wchar_t* const kUnitNames[kUnitCount] = {L"Angstrom", L"Nanometer", L"Micron", L"Millimeter", L"Centimeter",
	L"Decimeter", L"Meter", L"Dekameter", L"Hectometer", L"Kilometer", L"Megameter", L"Gigameter", L"Microinche",
	L"Mil", L"Inch", L"Foot", L"Yard", L"Fathom", L"Furlong", L"Mile", L"Meter", L"Printer Point", L"Printer Pica",
	L"Natural Mile", L"Cable", L"Astronomical", L"Light Year", L"Parsec", L"Link", L"Rod", L"Chain"};

struct NameEntry
{
	int unit;
	const wchar_t* name;
};

// Spellings must be lower case, because GetUnitByName lowers the text before it compares whole
// strings.
const NameEntry kAcceptedNames[] = {{0, L"angstrom"}, {0, L"angstroms"}, {1, L"nanometer"}, {1, L"nanometers"},
	{2, L"micron"}, {2, L"microns"}, {3, L"millimeter"}, {3, L"millimeters"}, {3, L"mm"}, {4, L"centimeter"},
	{4, L"centimeters"}, {4, L"cm"}, {5, L"decimeter"}, {5, L"decimeters"}, {6, L"meter"}, {6, L"metre"},
	{6, L"meters"}, {6, L"m"}, {7, L"dekameter"}, {7, L"dekameters"}, {8, L"hectometer"}, {8, L"hectometers"},
	{9, L"kilometer"}, {9, L"kilometers"}, {9, L"km"}, {10, L"megameter"}, {10, L"megameters"}, {11, L"gigameter"},
	{11, L"gigameters"}, {12, L"microinche"}, {12, L"microinches"}, {13, L"mil"}, {13, L"mils"}, {14, L"inch"},
	{14, L"inchs"}, {15, L"foot"}, {15, L"feet"}, {15, L"ft"}, {16, L"yard"}, {17, L"fathom"}, {17, L"fathoms"},
	{18, L"furlong"}, {18, L"furlongs"}, {19, L"mile"}, {19, L"miles"}, {21, L"printer point"},
	{22, L"printer pica"}, {23, L"natural mile"}, {23, L"natural miles"}, {24, L"cable"}, {24, L"cables"},
	{25, L"astronomical"}, {25, L"astronomicals"}, {26, L"light year"}, {26, L"lightyear"}, {26, L"lightyears"},
	{27, L"parsec"}, {28, L"link"}, {29, L"rod"}, {30, L"chain"}};

// A unit read from an archive can be any integer, so both bounds are tested before it indexes a
// table.
bool InTable(enumLengthUnit unit)
{
	return static_cast<int>(unit) >= 0 && static_cast<int>(unit) < kUnitCount;
}

} // namespace

CVornicUnit::CVornicUnit() = default;
CVornicUnit::CVornicUnit(const CVornicUnit& other) = default;
CVornicUnit& CVornicUnit::operator=(const CVornicUnit& other) = default;
CVornicUnit::~CVornicUnit() = default;

enumLengthUnit CVornicUnit::GetLengthUnit() const { return m_lengthUnit; }
void CVornicUnit::SetLengthUnit(enumLengthUnit unit) { m_lengthUnit = unit; }
bool CVornicUnit::LengthUnitScaleApplied() const { return m_scaleApplied; }
bool CVornicUnit::AllUnitsApplied() const { return m_scaleApplied; }
void CVornicUnit::SetLengthUnitScaleApplied(bool applied) { m_scaleApplied = applied; }

double CVornicUnit::ToDefaultLenght(enumLengthUnit unit)
{
	return InTable(unit) ? kMetresPerUnit[unit] : 1.0;
}

// Inch to millimetre gives 0.0254 / 0.001 = 25.4, the factor that turns a length in the first unit
// into the second.
double CVornicUnit::ConversionScale(enumLengthUnit from, enumLengthUnit to)
{
	return ToDefaultLenght(from) / ToDefaultLenght(to);
}

CVornicString CVornicUnit::UnitName(enumLengthUnit unit)
{
	return CVornicString(InTable(unit) ? kUnitNames[unit] : L"Meter");
}

// Positions in this list are not enum values; GetUnitByName turns a chosen entry back into its
// unit.
std::vector<CVornicString> CVornicUnit::ListLengthUnitNames()
{
	return {L"Meter", L"Centimeter", L"Millimeter", L"Inch", L"Foot"};
}

enumLengthUnit CVornicUnit::GetUnitByName(CVornicString name)
{
	name.ToLower();
	for (const NameEntry& entry : kAcceptedNames)
		if (name == entry.name)
			return static_cast<enumLengthUnit>(entry.unit);
	// Unknown text gives metres too, so a caller cannot tell it from a real match.
	return eLengthUnit_Meter;
}

bool CVornicUnit::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	// Archives below this version are passed over as a success, leaving the members as they were.
	if (archive.Version() < 10203)
		return true;
	if (!archive.OnBegin())
		return true;
	if (!archive.ReadWrite(m_scaleApplied))
		return false;
	int unit = static_cast<int>(m_lengthUnit);
	if (!archive.ReadWrite(unit))
		return false;
	// Assigned only once the transfer has succeeded. The number is not range-checked here, since
	// the lookups treat unknown ones as metres.
	m_lengthUnit = static_cast<enumLengthUnit>(unit);
	return true;
}

CVornicMatrix CVornicUnit::ToDefaultUnit() const
{
	return ToDefaultLenghtMatrix(m_lengthUnit);
}

CVornicMatrix CVornicUnit::DefaultLengthUnitScale() const
{
	return ToDefaultLenghtMatrix(m_lengthUnit);
}

CVornicMatrix CVornicUnit::ToDefaultLenghtMatrix(enumLengthUnit unit)
{
	const double s = ToDefaultLenght(unit);
	return CVornicMatrix::CreateScalling(s, s, s);
}

CVornicMatrix CVornicUnit::ConversionMatrix(enumLengthUnit from, enumLengthUnit to)
{
	const double s = ConversionScale(from, to);
	return CVornicMatrix::CreateScalling(s, s, s);
}

} // namespace Vornic
