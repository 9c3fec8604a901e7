/*
 * Builds, edits, blends and archives the general material. Editing, clearing and blending treat
 * the classic colours, the reflection values and the shader holder here and leave the rest to
 * CVornicCommonBasicMaterial. Alpha and reflectivity live both in m_scalars and in m_emulation,
 * and the archive code sets the two together. Archiving uses one routine for both directions, in
 * which the archive's version decides which fields pass and in what order.
 */
#include "VornicBasicGeneralMaterial.h"

#include "VornicArchiveBase.h"
#include "VornicVariantDictionary.h"

#include <algorithm>

namespace Vornic
{

namespace
{
// Archive versions at which the layout changes. kLegacyColours and kLegacyInt are the last
// versions with their fields (tested with <=), kCommonLayout is the first without the old base
// layout (tested with <), and the others are the first versions with theirs (tested with >=).
// Version 10053 therefore has both the old integer and the reflection fields.
constexpr unsigned int kCommonLayout = 10251;
constexpr unsigned int kLegacyColours = 12526;
constexpr unsigned int kLegacyEdge = 10073;
constexpr unsigned int kLegacyInt = 10053;
constexpr unsigned int kLegacyReflection = 10053;
constexpr unsigned int kLegacyBump = 10054;
constexpr unsigned int kShaderHolder = 10017;

double Clamp01(double value)
{
	return std::min(std::max(value, 0.0), 1.0);
}

// Passes the channels through doubles in the fixed order r, g, b, a. The colour is set only after
// all four succeed, so a failure halfway leaves it unchanged.
bool ReadWriteColor(CVornicArchiveBase& archive, CVornicColor& color)
{
	double r = color.R(), g = color.G(), b = color.B(), a = color.A();
	if (!archive.ReadWrite(r) || !archive.ReadWrite(g) || !archive.ReadWrite(b) || !archive.ReadWrite(a))
		return false;
	color.SetRGBA(r, g, b, a);
	return true;
}
} // namespace

CVornicBasicGeneralMaterial::CVornicBasicGeneralMaterial()
{
	m_color = CVornicColor(0.7, 0.7, 0.7, 1);
	// The emulation keeps its own copy of the colour, which has to start equal to m_color.
	m_emulation.color = m_color;
	m_scalars[eEdgeThickness] = 1.5;
	SetEnabled(eTextureType_OPACITY, false);
	SetEnabled(eTextureType_NORMAL, false);
	SetEnabled(eTextureType_ROUGHNESS, false);
}

CVornicBasicGeneralMaterial::CVornicBasicGeneralMaterial(const CVornicBasicGeneralMaterial& other) = default;

CVornicBasicGeneralMaterial::~CVornicBasicGeneralMaterial() = default;

CVornicBasicGeneralMaterial* CVornicBasicGeneralMaterial::Create()
{
	return new CVornicBasicGeneralMaterial();
}

CVornicBasicGeneralMaterial* CVornicBasicGeneralMaterial::Create(int count)
{
	return count > 0 ? new CVornicBasicGeneralMaterial[count] : nullptr;
}

CVornicString CVornicBasicGeneralMaterial::MaterialType() const
{
	return CVornicString(L"CVornicGeneralMaterial");
}

void CVornicBasicGeneralMaterial::Clear()
{
	CVornicCommonBasicMaterial::Clear();
	m_shaderHolder.Clear();
}

CVornicBasicMaterial* CVornicBasicGeneralMaterial::CreateCopy() const
{
	return new CVornicBasicGeneralMaterial(*this);
}

// This material already has the general form, so the approximation is a plain copy, which the
// caller owns.
CVornicBasicGeneralMaterial* CVornicBasicGeneralMaterial::ApproximateToVornicGeneralMaterial() const
{
	return new CVornicBasicGeneralMaterial(*this);
}

void CVornicBasicGeneralMaterial::Emulate(CVornicBasicGeneralMaterial* source, bool texturesOnly, bool enabledTexturesOnly, bool)
{
	// The unnamed last argument has no effect: the base is given false whatever the caller passes.
	CVornicCommonBasicMaterial::Emulate(source, texturesOnly, enabledTexturesOnly, false);
}

void CVornicBasicGeneralMaterial::EnforceColorLimits()
{
	CVornicCommonBasicMaterial::EnforceColorLimits();
	m_ambient.EnforceColorLimits();
	m_specular.EnforceColorLimits();
	m_emission.EnforceColorLimits();
}

void* CVornicBasicGeneralMaterial::DataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool update)
{
	// The base is asked for its count with local variables, so this extra query can't disturb the
	// caller's type and name.
	enumDataMemberType baseType = type;
	CVornicString baseName;
	CVornicCommonBasicMaterial::DataMemberSearch(kCountQuery, baseType, baseName, false);
	const int C = MemberCountField();
	// Taken once from a default texture and reused, which relies on the number of texture members
	// being the same for every texture.
	static const int M = CVornicTexture().DataMembersCount();
	if (index == kCountQuery)
	{
		// The indices run through the base members, three colours, the reflection texture's
		// members and the reflectivity. With C = 10 and M = 5 the colours are 10 to 12, the
		// texture 13 to 17 and the reflectivity 18, giving a count of 19.
		SetMemberCountField(C + M + 4);
		return nullptr;
	}
	if (index < C)
		return CVornicCommonBasicMaterial::DataMemberSearch(index, type, name, update);
	if (index <= C + 2)
	{
		type = eDataMemberType_Color;
		static const wchar_t* const kNames[] = {L"Ambient Color", L"Specular Color", L"Emission Color"};
		name = CVornicString(kNames[index - C]);
		CVornicColor* colours[] = {&m_ambient, &m_specular, &m_emission};
		return colours[index - C];
	}
	if (index <= C + M + 2)
	{
		void* member = m_textures[eTextureType_REFLECTION].DataMember(index - C - 3, &type, &name, update);
		// Replaces the name the texture gave, so every member of the texture appears under the
		// same label. This has to follow the DataMember call, which receives the same name
		// variable.
		name = CVornicString(L"Reflection Map");
		return member;
	}
	if (index == C + M + 3)
	{
		type = eDataMemberType_Double;
		name = CVornicString(L"Reflectivity");
		return &m_scalars[eReflectivity];
	}
	return nullptr;
}

// The keys are compared exactly and have no spaces, unlike the display names in DataMemberSearch.
// An unknown key goes on to the common material.
void CVornicBasicGeneralMaterial::ParameterChanged(CVornicString key, CVornicVariantValue& value)
{
	if (key == L"AmbientColor")
		value.Get(m_ambient);
	else if (key == L"SpecularColor")
		value.Get(m_specular);
	else if (key == L"EmissionColor")
		value.Get(m_emission);
	else if (key == L"ReflectionMap")
		value.Get(m_textures[eTextureType_REFLECTION]);
	else if (key == L"Reflectivity")
		value.Get(m_scalars[eReflectivity]);
	else
		CVornicCommonBasicMaterial::ParameterChanged(key, value);
}

CVornicBasicMaterial* CVornicBasicGeneralMaterial::Interpolate(CVornicBasicMaterial* other, double t, bool takeFromThis)
{
	// A null or differently typed material can't be blended and gives null. Otherwise the caller
	// owns the new material.
	auto* b = dynamic_cast<CVornicBasicGeneralMaterial*>(other);
	if (b == nullptr)
		return nullptr;
	auto* m = new CVornicBasicGeneralMaterial();
	auto lerp = [t](double x, double y) { return x + (y - x) * t; };
	// Without withAlpha the result has alpha 1 whatever the inputs hold; emission is blended that
	// way.
	auto lerpColor = [&](const CVornicColor& x, const CVornicColor& y, bool withAlpha) {
		return CVornicColor(lerp(x.R(), y.R()), lerp(x.G(), y.G()), lerp(x.B(), y.B()), withAlpha ? lerp(x.A(), y.A()) : 1.0);
	};
	m->SetAmbient(lerpColor(m_ambient, b->m_ambient, true), true);
	m->SetSpecular(lerpColor(m_specular, b->m_specular, true), true);
	m->SetEmission(lerpColor(m_emission, b->m_emission, false), true);
	// t itself isn't limited, so the result is. From 0.2 to 0.8, t = 0.25 gives 0.35, while t = 2
	// would give 1.4 and is cut to 1.0.
	const double reflectivity = Clamp01(lerp(m_scalars[eReflectivity], b->m_scalars[eReflectivity]));
	m->m_scalars[eReflectivity] = reflectivity;
	m->m_emulation.reflectivity = reflectivity;
	// A texture and a shader holder can't be mixed, so takeFromThis picks the material that
	// supplies both.
	m->SetEnvironmentReflectionTexture((takeFromThis ? this : b)->m_textures[eTextureType_REFLECTION], true);
	m->m_shaderHolder = (takeFromThis ? this : b)->m_shaderHolder;
	PerformInterpolate(m, b, t, takeFromThis);
	return m;
}

bool CVornicBasicGeneralMaterial::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	const unsigned int v = archive.Version();
	// An archive below version 10000, or one whose OnBegin declines, counts as success with
	// nothing transferred.
	if (v < 10000 || !archive.OnBegin())
		return true;
	// Old layouts start with the plain archivable record and list the common fields one by one
	// below. At 10053 the order is ambient, colour, specular, emission, alpha, integer, colour
	// texture, reflection, reflectivity, shader holder. From 12527 on, only the common record and
	// the shader holder remain.
	if (v < kCommonLayout)
	{
		if (!CVornicArchivable::ArchiveReadWrite(archive))
			return false;
	}
	else if (!CVornicCommonBasicMaterial::ArchiveReadWrite(archive))
		return false;
	const bool legacyColours = v <= kLegacyColours;
	const bool beforeCommon = v < kCommonLayout;
	if (legacyColours)
	{
		CVornicColor ambient;
		if (!ReadWriteColor(archive, ambient))
			return false;
		SetAmbient(ambient, true);
	}
	if (beforeCommon)
	{
		CVornicColor color = m_color;
		if (!ReadWriteColor(archive, color))
			return false;
		SetColor(color, true);
	}
	if (legacyColours)
	{
		CVornicColor specular;
		CVornicColor emission;
		if (!ReadWriteColor(archive, specular))
			return false;
		SetSpecular(specular, true);
		if (!ReadWriteColor(archive, emission))
			return false;
		SetEmission(emission, true);
	}
	if (beforeCommon)
	{
		double alpha = m_switches[1] ? m_scalars[eAlpha] : 1.0;
		if (!archive.ReadWrite(alpha))
			return false;
		m_scalars[eAlpha] = m_emulation.alpha = Clamp01(alpha);
		if (v >= kLegacyEdge)
		{
			CVornicColor edge = m_edgeColor;
			double thickness = m_scalars[eEdgeThickness];
			if (!ReadWriteColor(archive, edge))
				return false;
			SetEdgeColor(edge);
			if (!archive.ReadWrite(thickness))
				return false;
			m_scalars[eEdgeThickness] = thickness;
		}
	}
	if (v <= kLegacyInt)
	{
		// The value is discarded, but it must still pass through so that the fields after it stay
		// aligned.
		unsigned int ignored = 0;
		if (!archive.ReadWrite(ignored))
			return false;
	}
	if (beforeCommon)
	{
		CVornicTexture texture = Texture(eTextureType_COLOR, false);
		if (!archive.ReadWrite(texture))
			return false;
		SetTexture(texture, eTextureType_COLOR);
	}
	// Covers versions 10053 to 12526, both included, and so reaches past the old base layout into
	// versions that already use the common record.
	if (v >= kLegacyReflection && legacyColours)
	{
		CVornicTexture reflection = m_textures[eTextureType_REFLECTION];
		double reflectivity = m_scalars[eReflectivity];
		if (!archive.ReadWrite(reflection))
			return false;
		SetEnvironmentReflectionTexture(reflection, true);
		if (!archive.ReadWrite(reflectivity))
			return false;
		m_scalars[eReflectivity] = m_emulation.reflectivity = Clamp01(reflectivity);
	}
	if (v >= kLegacyBump && beforeCommon)
	{
		CVornicTexture bump = BumpTexture(false);
		double strength = m_scalars[eBumpStrength];
		if (!archive.ReadWrite(bump))
			return false;
		SetBumpTexture(bump);
		if (!archive.ReadWrite(strength))
			return false;
		// Bump strength has only a lower limit: -0.5 becomes 0, while 3 stays 3.
		m_scalars[eBumpStrength] = std::max(strength, 0.0);
	}
	return v < kShaderHolder || m_shaderHolder.ArchiveReadWrite(archive);
}

} // namespace Vornic
