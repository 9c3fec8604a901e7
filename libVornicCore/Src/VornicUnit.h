#pragma once

#include "VornicArchivable.h"
#include "VornicMatrix.h"
#include "VornicString.h"

#include <vector>

namespace Vornic
{

enum enumLengthUnit : int
{
	eLengthUnit_Angstrom = 0,
	eLengthUnit_Nanometer = 1,
	eLengthUnit_Micron = 2,
	eLengthUnit_Millimeter = 3,
	eLengthUnit_Centimeter = 4,
	eLengthUnit_Decimeter = 5,
	eLengthUnit_Meter = 6,
	eLengthUnit_Dekameter = 7,
	eLengthUnit_Hectometer = 8,
	eLengthUnit_Kilometer = 9,
	eLengthUnit_Megameter = 10,
	eLengthUnit_Gigameter = 11,
	eLengthUnit_Microinche = 12,
	eLengthUnit_Mil = 13,
	eLengthUnit_Inch = 14,
	eLengthUnit_Foot = 15,
	eLengthUnit_Yard = 16,
	eLengthUnit_Fathom = 17,
	eLengthUnit_Furlong = 18,
	eLengthUnit_Mile = 19,
	eLengthUnit_PrinterPoint = 21,
	eLengthUnit_PrinterPica = 22,
	eLengthUnit_NaturalMile = 23,
	eLengthUnit_Cable = 24,
	eLengthUnit_Astronomical = 25,
	eLengthUnit_LightYear = 26,
	eLengthUnit_Parsec = 27,
	eLengthUnit_Link = 28,
	eLengthUnit_Rod = 29,
	eLengthUnit_Chain = 30,
};

// The length unit of a document and whether its scale was applied to the geometry; conversion
// factors between the supported units and the metre. Unknown values behave as metres.
class CVornicUnit : public CVornicArchivable
{
public:
	CVornicUnit();
	CVornicUnit(const CVornicUnit& other);
	CVornicUnit& operator=(const CVornicUnit& other);
	~CVornicUnit() override;

	enumLengthUnit GetLengthUnit() const;
	void SetLengthUnit(enumLengthUnit unit);
	bool LengthUnitScaleApplied() const;
	bool AllUnitsApplied() const;
	void SetLengthUnitScaleApplied(bool applied);

	static double ToDefaultLenght(enumLengthUnit unit);
	// Scaling matrices by the metres per unit of this unit, of a unit, and between two units.
	CVornicMatrix ToDefaultUnit() const;
	CVornicMatrix DefaultLengthUnitScale() const;
	static CVornicMatrix ToDefaultLenghtMatrix(enumLengthUnit unit);
	static CVornicMatrix ConversionMatrix(enumLengthUnit from, enumLengthUnit to);
	static double ConversionScale(enumLengthUnit from, enumLengthUnit to);
	static CVornicString UnitName(enumLengthUnit unit);
	static std::vector<CVornicString> ListLengthUnitNames();
	static enumLengthUnit GetUnitByName(CVornicString name);

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;

private:
	bool m_scaleApplied = false;
	enumLengthUnit m_lengthUnit = eLengthUnit_Meter;
};

} // namespace Vornic
