/*
 * Implements the state shared by all lights and the kinds built on it, apart from the IES light,
 * which the factory here also creates. Power is stored in a light's own scale and converted
 * through a common reference, with each kind supplying its factors through
 * GetConversionParameters. Copying, blending and archiving follow one pattern: the kind calls the
 * base routine for the shared state and then treats its own fields. Each archive reader must take
 * the fields in the order its writer puts them.
 */
#include "VornicBasicLight.h"

#include "VornicArchiveBase.h"
#include "VornicBasicIESLight.h"

namespace Vornic
{

namespace
{
// The first archive versions that hold each field: a version equal to the constant already has it.
constexpr unsigned int kAttenuations = 10023;
constexpr unsigned int kCastShadows = 11011;
constexpr unsigned int kPortal = 10311;

// Unit values 1 to 6 select the entry one below them, so 2 takes table[1], which is 0.2065 for a
// point light. Any other value gives factor 1. The offset is reset to 0 in every case.
void TableFactor(const double (&table)[6], LightConverter unit, double& factor, double& offset)
{
	offset = 0.0;
	factor = unit >= 1 && unit <= 6 ? table[unit - 1] : 1.0;
}

// SetLightPower divides by these factors, so no entry may be zero. The point and area tables are
// equal, and the spot table differs from them only in its last entry.
constexpr double kPointFactors[6] = {3.7498, 0.2065, 9.211, 0.101, 1.3362, 0.014400768040962185};
constexpr double kSpotFactors[6] = {3.7498, 0.2065, 9.211, 0.101, 1.3362, 0.02000106672355859};
constexpr double kAreaFactors[6] = {3.7498, 0.2065, 9.211, 0.101, 1.3362, 0.014400768040962185};
constexpr double kDirectionalFactors[6] = {0.1, 0.18137071172906, 0.2, 0.18137071172906, 1.983157437147483, 0.9947999999999999};
} // namespace

CVornicBasicLight::CVornicBasicLight()
	: CVornicDataMembersManager(false), m_box(CVornic3DVertex(0, 0, 0), CVornic3DVertex(0, 0, 0))
{
	// The box starts as a single point at the origin and is marked valid explicitly.
	m_box.MarkAsValid(true);
}

CVornicBasicLight::~CVornicBasicLight() = default;

// The names must match exactly what each kind's LightType returns. A new kind needs a branch here,
// or its name yields null. The caller owns the light and can release it with Destroy.
CVornicBasicLight* CVornicBasicLight::CreateBasicLight(const CVornicString& name)
{
	if (name == CVornicString(L"CVornicBasicPointLight"))
		return new CVornicBasicPointLight();
	if (name == CVornicString(L"CVornicBasicSpotLight"))
		return new CVornicBasicSpotLight();
	if (name == CVornicString(L"CVornicBasicDirectionalLight"))
		return new CVornicBasicDirectionalLight();
	if (name == CVornicString(L"CVornicBasicAreaLight"))
		return new CVornicBasicAreaLight();
	if (name == CVornicString(L"CVornicBasicSunLight"))
		return new CVornicBasicSunLight();
	if (name == CVornicString(L"CVornicBasicIESLight"))
		return new CVornicBasicIESLight();
	return nullptr;
}

void CVornicBasicLight::Destroy(CVornicBasicLight* light)
{
	delete light;
}

CVornicDataMembersManager* CVornicBasicLight::MakeCopy()
{
	return CreateCopy();
}

// Leaves the target's attenuations alone; CopyFrom adds them. Neither copies the fields of a
// derived kind, which CreateCopy has to carry over itself. A null source changes nothing.
void CVornicBasicLight::CopySharedBaseFrom(const CVornicBasicLight* other)
{
	if (other == nullptr)
		return;
	m_box = other->m_box;
	m_color = other->m_color;
	m_power = other->m_power;
	m_castShadows = other->m_castShadows;
}

// Copies keep the attenuations too, so that a light copied for an undo snapshot or loaded into a
// light entity lights the scene as its source did.
void CVornicBasicLight::CopyFrom(const CVornicBasicLight* other)
{
	if (other == nullptr)
		return;
	CopySharedBaseFrom(other);
	m_constantAttenuation = other->m_constantAttenuation;
	m_linearAttenuation = other->m_linearAttenuation;
	m_quadraticAttenuation = other->m_quadraticAttenuation;
}

// Leaves both outputs untouched. Callers therefore set factor 1 and offset 0 before each call,
// which makes the conversion an identity for a kind without factors.
void CVornicBasicLight::GetConversionParameters(LightConverter, double&, double&) const
{
}

// Converts in two steps: the eLightConverter_1 parameters turn the stored power into the
// reference, and the requested unit's parameters turn the reference into the result. With factors
// 0.1 and 0.2 and no offsets, a stored 100 becomes 10 and then 2.
double CVornicBasicLight::LightPower(LightConverter unit) const
{
	// Zero skips the conversion, so a light without power reports 0 in every unit, even where the
	// unit has an offset.
	if (unit == eLightConverter_NONE || m_power == 0.0)
		return m_power;
	double factor = 1.0, offset = 0.0;
	GetConversionParameters(eLightConverter_1, factor, offset);
	const double reference = factor * m_power + offset;
	if (unit == eLightConverter_1)
		return reference;
	factor = 1.0;
	offset = 0.0;
	GetConversionParameters(unit, factor, offset);
	return factor * reference + offset;
}

// The inverse of LightPower, with the steps in reverse order: offset removed first, then division
// by the factor. With the same factors, 2 gives the reference 10 and then the stored 100.
void CVornicBasicLight::SetLightPower(double power, LightConverter unit)
{
	// Zero is stored directly; sent through an offset, it would come back as some other power.
	if (power == 0.0 || unit == eLightConverter_NONE)
	{
		m_power = power;
		return;
	}
	double factor = 1.0, offset = 0.0;
	GetConversionParameters(unit, factor, offset);
	const double reference = (power - offset) / factor;
	if (unit == eLightConverter_1)
	{
		m_power = reference;
		return;
	}
	// Reset before the second lookup, because a kind that leaves the outputs alone would otherwise
	// reuse the first unit's values.
	factor = 1.0;
	offset = 0.0;
	GetConversionParameters(eLightConverter_1, factor, offset);
	m_power = (reference - offset) / factor;
}

void CVornicBasicLight::PrepareLightForPacking(CVornicBaseFunctorCopyFileForPacking&)
{
}

void CVornicBasicLight::PrepareLightForPackingUndo()
{
}

void* CVornicBasicLight::DataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool)
{
	switch (index)
	{
	case 0:
		type = eDataMemberType_Color;
		name = CVornicString(L"Color");
		return &m_color;
	case 1:
		// The pointer leads to the stored power itself, so reading or writing through it involves
		// no unit conversion.
		type = eDataMemberType_Double;
		name = CVornicString(L"Power");
		return &m_power;
	// The count is delivered through the member count field, not through the return value, which
	// is null here as it is for an unknown index.
	case kCountQuery:
		SetMemberCountField(2);
		return nullptr;
	default:
		return nullptr;
	}
}

bool CVornicBasicLight::WriteIntoArchive(CVornicArchiveBase* archive)
{
	if (!m_box.WriteIntoArchive(archive) || !m_color.WriteIntoArchive(archive) || !archive->WriteDouble(m_power) ||
		!archive->WriteDouble(m_constantAttenuation) || !archive->WriteDouble(m_linearAttenuation) || !archive->WriteDouble(m_quadraticAttenuation))
		return false;
	// The flag is left out for archives below 11011, matching the test in ReadFromArchive; a
	// mismatch would shift every field that a derived kind adds after this record.
	return archive->Version() < kCastShadows || archive->WriteBool(m_castShadows);
}

bool CVornicBasicLight::ReadFromArchive(CVornicArchiveBase* archive)
{
	// The gates read the version of the archive being read, not the container's version of the last
	// scene file read: in a file read the two are equal, and an undo or memory archive carries the
	// version of the code that wrote it.
	if (!m_box.ReadFromArchive(archive) || !m_color.ReadFromArchive(archive) || !archive->ReadDouble(&m_power))
		return false;
	// Archives below 10023 have no attenuations, and the light keeps the ones it has. A read that
	// fails stops at once, with the earlier fields already replaced.
	if (archive->Version() >= kAttenuations &&
		(!archive->ReadDouble(&m_constantAttenuation) || !archive->ReadDouble(&m_linearAttenuation) || !archive->ReadDouble(&m_quadraticAttenuation)))
		return false;
	return archive->Version() < kCastShadows || archive->ReadBool(&m_castShadows);
}

void CVornicBasicLight::InterpolateInto(CVornicBasicLight* light, const CVornicBasicLight* other, double t) const
{
	const CVornicColor& a = m_color;
	const CVornicColor& b = other->m_color;
	light->m_color = CVornicColor(a.R() + t * (b.R() - a.R()), a.G() + t * (b.G() - a.G()), a.B() + t * (b.B() - a.B()), a.A() + t * (b.A() - a.A()));
	const double mine = LightPower(eLightConverter_1);
	const double theirs = other->LightPower(eLightConverter_1);
	light->SetLightPower((theirs - mine) * t + mine, eLightConverter_1);
	light->m_box = other->m_box;
}

// Point light.

CVornicString CVornicBasicPointLight::LightType() const
{
	return CVornicString(L"CVornicBasicPointLight");
}

CVornicBasicLight* CVornicBasicPointLight::CreateCopy() const
{
	auto* copy = new CVornicBasicPointLight();
	copy->CopyFrom(this);
	return copy;
}

CVornicBasicLight* CVornicBasicPointLight::Interpolate(CVornicBasicLight* other, double t)
{
	// A null light or one of another kind gives null; the other kinds' Interpolate methods keep
	// the same rule. The caller owns the new light.
	auto* typed = dynamic_cast<CVornicBasicPointLight*>(other);
	if (typed == nullptr)
		return nullptr;
	auto* light = new CVornicBasicPointLight();
	InterpolateInto(light, typed, t);
	return light;
}

void CVornicBasicPointLight::GetConversionParameters(LightConverter unit, double& factor, double& offset) const
{
	TableFactor(kPointFactors, unit, factor, offset);
}

bool CVornicBasicPointLight::ReadFromArchive(CVornicArchiveBase* archive)
{
	return CVornicBasicLight::ReadFromArchive(archive);
}

bool CVornicBasicPointLight::WriteIntoArchive(CVornicArchiveBase* archive)
{
	return CVornicBasicLight::WriteIntoArchive(archive);
}

// Spot light.

bool CVornicBasicSpotLight::ReadFromArchive(CVornicArchiveBase* archive)
{
	// The base record comes first, then blend and cone angle without a version test. The chain
	// stops at the first failed read.
	return CVornicBasicLight::ReadFromArchive(archive) && archive->ReadDouble(&m_blend) && archive->ReadDouble(&m_coneAngle);
}

bool CVornicBasicSpotLight::WriteIntoArchive(CVornicArchiveBase* archive)
{
	return CVornicBasicLight::WriteIntoArchive(archive) && archive->WriteDouble(m_blend) && archive->WriteDouble(m_coneAngle);
}

CVornicBasicSpotLight::CVornicBasicSpotLight()
{
	// The defaults are set in Clear alone, so a new light and a cleared one agree on colour,
	// power, blend and cone angle.
	Clear();
}

void CVornicBasicSpotLight::Clear()
{
	SetLightColor(CVornicColor(1, 1, 1, 1));
	// Stores 1.0 directly, without the spot factors.
	SetLightPower(1.0, eLightConverter_NONE);
	m_blend = 0.5;
	m_coneAngle = 30.0;
}

CVornicString CVornicBasicSpotLight::LightType() const
{
	return CVornicString(L"CVornicBasicSpotLight");
}

CVornicBasicLight* CVornicBasicSpotLight::CreateCopy() const
{
	auto* copy = new CVornicBasicSpotLight();
	copy->m_blend = m_blend;
	copy->m_coneAngle = m_coneAngle;
	copy->CopyFrom(this);
	return copy;
}

CVornicBasicLight* CVornicBasicSpotLight::Interpolate(CVornicBasicLight* other, double t)
{
	auto* typed = dynamic_cast<CVornicBasicSpotLight*>(other);
	if (typed == nullptr)
		return nullptr;
	auto* light = new CVornicBasicSpotLight();
	InterpolateInto(light, typed, t);
	light->m_blend = m_blend + (typed->m_blend - m_blend) * t;
	// Cone angles of 30 and 50 at t = 0.25 give 35.
	light->m_coneAngle = m_coneAngle + (typed->m_coneAngle - m_coneAngle) * t;
	return light;
}

void CVornicBasicSpotLight::GetConversionParameters(LightConverter unit, double& factor, double& offset) const
{
	TableFactor(kSpotFactors, unit, factor, offset);
}

void* CVornicBasicSpotLight::DataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool update)
{
	// The base count must be read before this method sets its own. The base has 2 members, so
	// Blend is index 2, ConeAngle is 3 and the count becomes 4.
	CVornicBasicLight::DataMemberSearch(kCountQuery, type, name, false);
	const int base = MemberCountField();
	if (index == kCountQuery)
	{
		SetMemberCountField(base + 2);
		return nullptr;
	}
	if (index < base)
		return CVornicBasicLight::DataMemberSearch(index, type, name, update);
	if (index == base || index == base + 1)
	{
		type = eDataMemberType_Double;
		name = CVornicString(index == base ? L"Blend" : L"ConeAngle");
		return index == base ? &m_blend : &m_coneAngle;
	}
	return nullptr;
}

// Directional and sun lights.

CVornicString CVornicBasicDirectionalLight::LightType() const
{
	return CVornicString(L"CVornicBasicDirectionalLight");
}

CVornicBasicLight* CVornicBasicDirectionalLight::CreateCopy() const
{
	auto* copy = new CVornicBasicDirectionalLight();
	copy->CopyFrom(this);
	return copy;
}

CVornicBasicLight* CVornicBasicDirectionalLight::Interpolate(CVornicBasicLight* other, double t)
{
	auto* typed = dynamic_cast<CVornicBasicDirectionalLight*>(other);
	if (typed == nullptr)
		return nullptr;
	auto* light = new CVornicBasicDirectionalLight();
	InterpolateInto(light, typed, t);
	return light;
}

void CVornicBasicDirectionalLight::GetConversionParameters(LightConverter unit, double& factor, double& offset) const
{
	TableFactor(kDirectionalFactors, unit, factor, offset);
	// Must follow TableFactor, which sets the offset to 0. This is the one conversion in these
	// lights with an offset, and the reason the two power methods carry one.
	if (unit == eLightConverter_6)
		offset = -6.975;
}

// Reports no members, so neither the colour nor the power of the base is offered for a sun light.
void* CVornicBasicSunLight::DataMemberSearch(int index, enumDataMemberType&, CVornicString&, bool)
{
	if (index == kCountQuery)
		SetMemberCountField(0);
	return nullptr;
}

CVornicString CVornicBasicSunLight::LightType() const
{
	return CVornicString(L"CVornicBasicSunLight");
}

CVornicBasicLight* CVornicBasicSunLight::CreateCopy() const
{
	auto* copy = new CVornicBasicSunLight();
	copy->CopyFrom(this);
	return copy;
}

// Area light.

CVornicString CVornicBasicAreaLight::LightType() const
{
	return CVornicString(L"CVornicBasicAreaLight");
}

CVornicBasicLight* CVornicBasicAreaLight::CreateCopy() const
{
	auto* copy = new CVornicBasicAreaLight();
	copy->CopyFrom(this);
	// CopyFrom covers only the shared state, so the portal flag is copied here. The power was
	// copied directly, and a portal's zero comes with it.
	copy->m_isPortal = m_isPortal;
	return copy;
}

CVornicBasicLight* CVornicBasicAreaLight::Interpolate(CVornicBasicLight* other, double t)
{
	auto* typed = dynamic_cast<CVornicBasicAreaLight*>(other);
	if (typed == nullptr)
		return nullptr;
	auto* light = new CVornicBasicAreaLight();
	InterpolateInto(light, typed, t);
	return light;
}

void CVornicBasicAreaLight::SetIsPortal(bool portal)
{
	// Works one way: false is ignored, so a light that has become a portal stays one.
	if (!portal)
		return;
	m_isPortal = true;
	m_power = 0.0;
}

void CVornicBasicAreaLight::SetLightPower(double power, LightConverter unit)
{
	// A portal's power is held at zero: setting 50 still leaves 0, whatever the unit.
	if (m_isPortal)
	{
		m_power = 0.0;
		return;
	}
	CVornicBasicLight::SetLightPower(power, unit);
}

void CVornicBasicAreaLight::GetConversionParameters(LightConverter unit, double& factor, double& offset) const
{
	TableFactor(kAreaFactors, unit, factor, offset);
}

bool CVornicBasicAreaLight::WriteIntoArchive(CVornicArchiveBase* archive)
{
	return CVornicBasicLight::WriteIntoArchive(archive) && archive->WriteBool(m_isPortal);
}

bool CVornicBasicAreaLight::ReadFromArchive(CVornicArchiveBase* archive)
{
	if (!CVornicBasicLight::ReadFromArchive(archive))
		return false;
	// Archives below 10311 have no portal flag; the light keeps its own and the read succeeds.
	return archive->Version() < kPortal || archive->ReadBool(&m_isPortal);
}

} // namespace Vornic
