/*
 * Wraps one owned general material and checks or limits the numeric values that go into it. Every
 * constructor and the assignment leave m_material non-null, which is why the accessors use it
 * without a test. Copies are deep, so two descriptions never share a material. Colour setters pass
 * a flag along with the colour, while the alpha and reflectivity setters write the emulation copy
 * themselves.
 */
#include "VornicMaterialDescription.h"

#include "VornicBasicGeneralMaterial.h"

#include <algorithm>
#include <cmath>

namespace Vornic
{

namespace
{

// NaN is tested first because std::clamp compares with < only, and every comparison with NaN is
// false, so it would pass through unchanged.
double Clamped(double value, double low, double high)
{
	if (std::isnan(value))
		return 0.0;
	return std::clamp(value, low, high);
}

// CreateCopy returns the base type, so the cast confirms that the copy is a general material. A
// null source or a copy of another kind falls back to a new default one, and the caller owns the
// result.
CVornicBasicGeneralMaterial* GeneralCopyOf(const CVornicBasicGeneralMaterial* material)
{
	if (material != nullptr)
	{
		CVornicBasicMaterial* copy = material->CreateCopy();
		if (auto* general = dynamic_cast<CVornicBasicGeneralMaterial*>(copy))
			return general;
		CVornicBasicMaterial::Destroy(copy);
	}
	return CVornicBasicGeneralMaterial::Create();
}

} // namespace

CVornicMaterialDescription::CVornicMaterialDescription()
	: m_material(CVornicBasicGeneralMaterial::Create())
{
}

CVornicMaterialDescription::CVornicMaterialDescription(const CVornicBasicMaterial* material)
	: m_material(material != nullptr ? material->ApproximateToVornicGeneralMaterial() : nullptr)
{
	// Covers both a null argument and a material that gives no approximation.
	if (m_material == nullptr)
		m_material = CVornicBasicGeneralMaterial::Create();
}

CVornicMaterialDescription::CVornicMaterialDescription(const CVornicMaterialDescription& other)
	: m_material(GeneralCopyOf(other.m_material))
{
}

CVornicMaterialDescription& CVornicMaterialDescription::operator=(const CVornicMaterialDescription& other)
{
	if (this == &other)
		return *this;
	// The copy is made before the old material is destroyed, so m_material never points at a
	// released object.
	CVornicBasicGeneralMaterial* copy = GeneralCopyOf(other.m_material);
	CVornicBasicMaterial::Destroy(m_material);
	m_material = copy;
	return *this;
}

CVornicMaterialDescription::~CVornicMaterialDescription()
{
	CVornicBasicMaterial::Destroy(m_material);
}

void CVornicMaterialDescription::SetDiffuse(double r, double g, double b)
{
	// The three-value colour setters fix the fourth component at 1.
	SetDiffuse(CVornicColor(r, g, b, 1));
}

void CVornicMaterialDescription::SetDiffuse(const CVornicColor& color)
{
	m_material->SetColor(color, true);
}

CVornicColor CVornicMaterialDescription::Diffuse() const
{
	return m_material->Color();
}

void CVornicMaterialDescription::SetAmbient(double r, double g, double b)
{
	SetAmbient(CVornicColor(r, g, b, 1));
}

void CVornicMaterialDescription::SetAmbient(const CVornicColor& color)
{
	m_material->SetAmbient(color, true);
}

CVornicColor CVornicMaterialDescription::Ambient() const
{
	return m_material->Ambient();
}

void CVornicMaterialDescription::SetSpecular(double r, double g, double b)
{
	SetSpecular(CVornicColor(r, g, b, 1));
}

void CVornicMaterialDescription::SetSpecular(const CVornicColor& color)
{
	m_material->SetSpecular(color, true);
}

CVornicColor CVornicMaterialDescription::Specular() const
{
	return m_material->Specular();
}

void CVornicMaterialDescription::SetEmission(double r, double g, double b)
{
	SetEmission(CVornicColor(r, g, b, 1));
}

void CVornicMaterialDescription::SetEmission(const CVornicColor& color)
{
	m_material->SetEmission(color, true);
}

CVornicColor CVornicMaterialDescription::Emission() const
{
	return m_material->Emission();
}

void CVornicMaterialDescription::SetAlpha(double alpha)
{
	alpha = Clamped(alpha, 0.0, 1.0);
	m_material->SetAlpha(alpha);
	// SetAlpha takes no flag for the emulation copy, so the same clamped value is written there by
	// hand: 1.5 becomes 1 in both places.
	m_material->EmulationCopyReference().alpha = alpha;
}

double CVornicMaterialDescription::Alpha() const
{
	// A stored alpha is ignored while the switch is off: 0.4 then reads as 1.
	return m_material->AlphaSwitch() ? m_material->Alpha() : 1.0;
}

void CVornicMaterialDescription::SetDiffuseTexture(CVornicString filename)
{
	m_material->SetTexture(filename, eTextureType_COLOR);
}

CVornicString CVornicMaterialDescription::DiffuseTexture() const
{
	// A slot without a texture reads as an empty string; the bump and reflection getters do the
	// same.
	const CVornicTexture* texture = m_material->Slot(eTextureType_COLOR);
	return texture != nullptr ? texture->FullFilename(false) : CVornicString();
}

void CVornicMaterialDescription::SetBumpTexture(CVornicString filename)
{
	m_material->BumpTexture(true).SetFilename(filename, false);
}

CVornicString CVornicMaterialDescription::BumpTexture() const
{
	const CVornicTexture* texture = m_material->Slot(eTextureType_BUMP);
	return texture != nullptr ? texture->FullFilename(false) : CVornicString();
}

void CVornicMaterialDescription::SetBumpStrength(double strength)
{
	// There is no upper limit: -2 becomes 0 and 3.5 stays 3.5.
	m_material->SetParameter(CVornicCommonBasicMaterial::eBumpStrength, std::isnan(strength) ? 0.0 : std::max(0.0, strength));
}

double CVornicMaterialDescription::BumpStrength() const
{
	return m_material->Parameter(CVornicCommonBasicMaterial::eBumpStrength);
}

void CVornicMaterialDescription::SetReflectionTexture(CVornicString filename)
{
	// Sets the reflection slot and the default appearance's reflection map.
	m_material->SetTexture(filename, eTextureType_REFLECTION);
}

CVornicString CVornicMaterialDescription::ReflectionTexture() const
{
	const CVornicTexture* texture = m_material->Slot(eTextureType_REFLECTION);
	return texture != nullptr ? texture->FullFilename(false) : CVornicString();
}

void CVornicMaterialDescription::SetReflectivity(double reflectivity)
{
	reflectivity = Clamped(reflectivity, 0.0, 1.0);
	m_material->SetReflectivity(reflectivity);
	// Both places must receive the clamped value, so -0.2 is stored as 0 in each.
	m_material->EmulationCopyReference().reflectivity = reflectivity;
}

double CVornicMaterialDescription::Reflectivity() const
{
	return m_material->Reflectivity();
}

void CVornicMaterialDescription::SetDensity(double density)
{
	// Zero, negative and NaN densities fail this test and leave the previous value in place.
	if (density > 0)
		m_material->SetDensity(density);
}

void CVornicMaterialDescription::SetRestitution(double restitution)
{
	// Zero is accepted here, unlike for density; negative values and NaN are ignored without a
	// report.
	if (restitution >= 0)
		m_material->SetRestitution(restitution);
}

void CVornicMaterialDescription::SetStaticFriction(double friction)
{
	if (friction >= 0)
		m_material->SetStaticFriction(friction);
}

double CVornicMaterialDescription::Density() const
{
	return m_material->Density();
}

double CVornicMaterialDescription::Restitution() const
{
	return m_material->Restitution();
}

double CVornicMaterialDescription::StaticFriction() const
{
	return m_material->StaticFriction();
}

void CVornicMaterialDescription::Emulate(CVornicBasicGeneralMaterial* material)
{
	// Changes the owned material in place and takes no ownership of the argument; null changes
	// nothing.
	if (material != nullptr)
		m_material->Emulate(material, false, true, false);
}

CVornicBasicGeneralMaterial* CVornicMaterialDescription::ApproximateToVornicGeneralMaterial() const
{
	// The result is separate from m_material, and the caller must destroy it.
	return m_material->ApproximateToVornicGeneralMaterial();
}

} // namespace Vornic
