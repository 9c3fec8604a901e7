#pragma once

#include "VornicColor.h"
#include "VornicString.h"

namespace Vornic
{

class CVornicBasicGeneralMaterial;
class CVornicBasicMaterial;

// Typed access to a material's appearance in the terms of the general material model. The
// description owns one general material and edits it; setters also write the value that the
// material keeps as its default appearance.
class CVornicMaterialDescription
{
public:
	CVornicMaterialDescription();
	// The material's approximation as a general material; null gives a default description.
	explicit CVornicMaterialDescription(const CVornicBasicMaterial* material);
	CVornicMaterialDescription(const CVornicMaterialDescription& other);
	CVornicMaterialDescription& operator=(const CVornicMaterialDescription& other);
	~CVornicMaterialDescription();

	void SetDiffuse(double r, double g, double b);
	void SetDiffuse(const CVornicColor& color);
	CVornicColor Diffuse() const;
	void SetAmbient(double r, double g, double b);
	void SetAmbient(const CVornicColor& color);
	CVornicColor Ambient() const;
	void SetSpecular(double r, double g, double b);
	void SetSpecular(const CVornicColor& color);
	CVornicColor Specular() const;
	void SetEmission(double r, double g, double b);
	void SetEmission(const CVornicColor& color);
	CVornicColor Emission() const;

	// Clamped to [0, 1]; NaN becomes 0.
	void SetAlpha(double alpha);
	// 1 unless the material's alpha is switched on.
	double Alpha() const;

	void SetDiffuseTexture(CVornicString filename);
	CVornicString DiffuseTexture() const;
	void SetBumpTexture(CVornicString filename);
	CVornicString BumpTexture() const;
	// At least 0; NaN becomes 0.
	void SetBumpStrength(double strength);
	double BumpStrength() const;
	void SetReflectionTexture(CVornicString filename);
	CVornicString ReflectionTexture() const;
	// Clamped to [0, 1]; NaN becomes 0.
	void SetReflectivity(double reflectivity);
	double Reflectivity() const;

	// Stored only when greater than 0.
	void SetDensity(double density);
	// Both stored only when 0 or greater.
	void SetRestitution(double restitution);
	void SetStaticFriction(double friction);
	double Density() const;
	double Restitution() const;
	double StaticFriction() const;

	void Emulate(CVornicBasicGeneralMaterial* material);
	// A new general material owned by the caller.
	CVornicBasicGeneralMaterial* ApproximateToVornicGeneralMaterial() const;
	const CVornicBasicGeneralMaterial* GeneralMaterial() const { return m_material; }

private:
	CVornicBasicGeneralMaterial* m_material;
};

} // namespace Vornic
