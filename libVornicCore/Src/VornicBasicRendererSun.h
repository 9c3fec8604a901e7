#pragma once

#include "VornicColor.h"

namespace Vornic
{

// A renderer's sun and sky settings; the library only stores them, in the renderer's units.
class CVornicBasicRendererSun
{
public:
	CVornicBasicRendererSun();

	void SetSolarHorizontalAngle(double angle) { m_solarHorizontalAngle = angle; }
	double GetSolarHorizontalAngle() const { return m_solarHorizontalAngle; }
	void SetSolarElevation(double elevation) { m_solarElevation = elevation; }
	double GetSolarElevation() const { return m_solarElevation; }
	void SetSkyStrength(double strength) { m_skyStrength = strength; }
	double GetSkyStrength() const { return m_skyStrength; }
	void SetSunStrength(double strength) { m_sunStrength = strength; }
	double GetSunStrength() const { return m_sunStrength; }
	void SetTurbidity(int turbidity) { m_turbidity = turbidity; }
	int GetTurbidity() const { return m_turbidity; }
	void SetSunAlbedo(CVornicColor albedo) { m_sunAlbedo = albedo; }
	CVornicColor GetSunAlbedo() const { return m_sunAlbedo; }

	// A new sun with the same values; the caller owns it.
	CVornicBasicRendererSun* CreateCopy() const;
	void CopySharedBaseFrom(const CVornicBasicRendererSun* other);
	static void Destroy(CVornicBasicRendererSun* sun);

private:
	double m_solarHorizontalAngle;
	double m_solarElevation;
	double m_skyStrength;
	double m_sunStrength;
	int m_turbidity;
	CVornicColor m_sunAlbedo;
};

} // namespace Vornic
