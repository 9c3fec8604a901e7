#include "VornicBasicRendererSun.h"

namespace Vornic
{

CVornicBasicRendererSun::CVornicBasicRendererSun()
	: m_solarHorizontalAngle(0.0)
	, m_solarElevation(0.0)
	, m_skyStrength(0.0)
	, m_sunStrength(0.0)
	, m_turbidity(0)
	, m_sunAlbedo(0.0, 0.0, 0.0, 1.0)
{
}

CVornicBasicRendererSun* CVornicBasicRendererSun::CreateCopy() const
{
	auto* copy = new CVornicBasicRendererSun();
	copy->CopySharedBaseFrom(this);
	return copy;
}

void CVornicBasicRendererSun::CopySharedBaseFrom(const CVornicBasicRendererSun* other)
{
	if (other == nullptr || other == this)
		return;
	m_solarHorizontalAngle = other->m_solarHorizontalAngle;
	m_solarElevation = other->m_solarElevation;
	m_skyStrength = other->m_skyStrength;
	m_sunStrength = other->m_sunStrength;
	m_turbidity = other->m_turbidity;
	m_sunAlbedo = other->m_sunAlbedo;
}

void CVornicBasicRendererSun::Destroy(CVornicBasicRendererSun* sun)
{
	delete sun;
}

} // namespace Vornic
