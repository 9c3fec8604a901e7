#pragma once

#include "VornicString.h"

namespace Vornic
{

// Reads what an IES light needs from a photometric file (IESNA LM-63): the lumens per lamp and
// the first and last vertical and horizontal angles. The candela table itself is not kept.
class CVornicIESLightImporter
{
public:
	CVornicIESLightImporter();

	// False when the file cannot be opened; the fields then keep their values.
	bool Import(CVornicString path);

	double UStart() const { return m_uStart; }
	double UEnd() const { return m_uEnd; }
	double VStart() const { return m_vStart; }
	double VEnd() const { return m_vEnd; }
	double LightPower() const { return m_lumens * m_powerFactor; }

private:
	double m_uStart = 0;
	double m_uEnd = 0;
	double m_vStart = 0;
	double m_vEnd = 0;
	double m_lumens = 3000;
	double m_powerFactor = 1.0;
};

} // namespace Vornic
