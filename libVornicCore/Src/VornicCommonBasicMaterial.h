#pragma once

#include "VornicBasicMaterial.h"
#include "VornicColor.h"
#include "VornicTexture.h"

namespace Vornic
{

// The texture slots of a material description; other values name no slot.
enum enumTextureType : int
{
	eTextureType_COLOR = 1,
	eTextureType_BUMP = 2,
	eTextureType_NORMAL = 3,
	eTextureType_OPACITY = 4,
	eTextureType_DISPLACEMENT = 5,
	eTextureType_ROUGHNESS = 6,
	eTextureType_SLOT7 = 7,
	eTextureType_SLOT8 = 8,
	eTextureType_SLOT9 = 9,
	eTextureType_SLOT10 = 10,
	eTextureType_SLOT11 = 11,
	eTextureType_REFLECTION = 12,
	eTextureType_SLOT13 = 13,
	eTextureType_SLOT14 = 14,
	eTextureType_SLOT15 = 15,
};

// The material model every concrete description shares: colours, scalar parameters, fifteen
// texture slots and physics values, with an emulation copy of the classic appearance.
class CVornicCommonBasicMaterial : public CVornicBasicMaterial
{
public:
	enum enumMaterialPropertyType : int
	{
		eColor = 0,
		eBumpStrength = 1,
		eNormalMapStrength = 2,
		eAlpha = 3,
		eRoughness = 4,
		eMetalness = 5,
		eDisplacementScalar = 6,
		eEdgeColor = 7,
		eEdgeThickness = 8,
		eAmbientColor = 9,
		eSpecularColor = 11,
		eEmissionColor = 12,
		eReflectivity = 15,
		eIndexOfRefraction = 17,
		ePropertyCount = 39,
	};

	// The scalar parameters numbered by their property kind; the colour kinds and the physics
	// values are members of their own.
	static constexpr int kScalarKinds = 39;

	CVornicCommonBasicMaterial();
	CVornicCommonBasicMaterial(const CVornicCommonBasicMaterial& other);
	CVornicCommonBasicMaterial& operator=(const CVornicCommonBasicMaterial& other) = default;
	~CVornicCommonBasicMaterial() override;

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;
	void* DataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool update) override;
	void Clear() override;
	void ParameterChanged(CVornicString key, CVornicVariantValue& value) override;
	void Emulate(CVornicBasicGeneralMaterial* source, bool texturesOnly, bool enabledTexturesOnly, bool unused) override;
	CVornicBasicGeneralMaterial* ApproximateToVornicGeneralMaterial() const override;
	virtual CVornicBasicGeneralMaterial* ApproximateToVornicGeneralMaterial(CVornicBasicGeneralMaterial* target) const;
	void ListTextures(std::vector<CVornicTexture*>& out, bool includeEmpty) override;
	void SetDefaultTexture(CVornicTexture texture) override;
	// Fills target with the blend of this material and other; null when other is no common material.
	virtual CVornicCommonBasicMaterial* PerformInterpolate(CVornicCommonBasicMaterial* target, CVornicBasicMaterial* other, double t, bool takeFromThis);

	void EnforceColorLimits();

	CVornicTexture& Texture(enumTextureType type, bool force);
	CVornicTexture& BumpTexture(bool force);
	CVornicTexture& NormalMap(bool force);
	CVornicTexture& OpacityMap(bool force);
	CVornicTexture& RoughnessMap(bool force);
	void SetTexture(const CVornicTexture& texture, enumTextureType type);
	void SetTexture(CVornicString filename, enumTextureType type);
	void SetEnabled(enumTextureType type, bool enabled);
	bool IsEnabled(enumTextureType type) const;
	bool IsTextureExist(enumTextureType type) const;
	void SetBumpTexture(const CVornicTexture& texture);
	void SetEnvironmentReflectionTexture(const CVornicTexture& texture, bool alsoEmulation);
	// The slot itself, whatever its enable flag (null outside 1 to 15).
	const CVornicTexture* Slot(int type) const;

	void SetColor(const CVornicColor& color, bool alsoEmulation);
	void SetSpecular(const CVornicColor& color, bool alsoEmulation);
	void SetEmission(const CVornicColor& color, bool alsoEmulation);
	void SetEdgeColor(const CVornicColor& color) { m_edgeColor = color; }
	void SetAmbient(const CVornicColor& color, bool alsoEmulation);
	const CVornicColor& Color() const { return m_color; }
	CVornicColor& ColorReference() { return m_color; }
	const CVornicColor& Specular() const { return m_specular; }
	const CVornicColor& Emission() const { return m_emission; }
	const CVornicColor& Ambient() const { return m_ambient; }
	const CVornicColor& EdgeColor() const { return m_edgeColor; }

	// The scalar of a property kind (0 for colour kinds and kinds beyond the table).
	double Parameter(int kind) const;
	const double* Kind19() const { return m_kind19; }
	const double* Kind20() const { return m_kind20; }
	void SetParameter(int kind, double value);
	double Alpha() const { return m_scalars[eAlpha]; }
	void SetAlpha(double alpha) { m_scalars[eAlpha] = alpha; }
	double EdgeThickness() const { return m_scalars[eEdgeThickness]; }
	void SetEdgeThickness(double thickness) { m_scalars[eEdgeThickness] = thickness; }
	double Reflectivity() const { return m_scalars[eReflectivity]; }
	void SetReflectivity(double value) { m_scalars[eReflectivity] = value; }
	double Density() const { return m_density; }
	void SetDensity(double value) { m_density = value; }
	double Restitution() const { return m_restitution; }
	void SetRestitution(double value) { m_restitution = value; }
	double StaticFriction() const { return m_staticFriction; }
	void SetStaticFriction(double value) { m_staticFriction = value; }
	bool LightDepthCap() const { return m_lightDepthCap; }
	void SetLightDepthCap(bool cap) { m_lightDepthCap = cap; }
	bool AlphaSwitch() const { return m_switches[1]; }
	void SetAlphaSwitch(bool on) { m_switches[1] = on; }
	bool ArchivedFlagA() const { return m_flagA; }
	bool ArchivedFlagB() const { return m_flagB; }
	void SetArchivedFlags(bool a, bool b);

	// The appearance as last set through the general interface or last loaded.
	struct Emulation
	{
		CVornicColor color{0, 0, 0, 1};
		double alpha = 1.0;
		CVornicColor ambient{0.01, 0.01, 0.01, 1};
		CVornicColor specular{0.01, 0.01, 0.01, 1};
		CVornicColor emission{0, 0, 0, 1};
		double reflectivity = 0.3;
		CVornicTexture reflectionMap;
		double metalness = 0.5;
		double roughness = 0.5;
	};
	const Emulation& EmulationCopy() const { return m_emulation; }
	Emulation& EmulationCopyReference() { return m_emulation; }

	// How far the parameter lies from its default, scaled to about 0 to 1 (the mean of the
	// channel distances for a colour); 0 outside the property kinds.
	double NormalizedDefaultValueDifference(enumMaterialPropertyType kind) const;
	// The weights the material kind classifier gives a parameter and a texture slot.
	static double GetPropertyWeight(enumMaterialPropertyType kind);
	static double GetTextureWeight(enumTextureType slot);

	// Exact over values quantised to 1e-9; the switches, flags and emulation copy are not compared.
	bool operator<(const CVornicCommonBasicMaterial& other) const;

	// A class-wide texture for hosts that emulate reflections; made when the library is loaded and
	// destroyed at exit. Nothing in the library reads it.
	static CVornicTexture m_emulationReflectionTexture;

protected:
	// The colour parameters of kinds 22, 26, 30, 35 and 37.
	CVornicColor& KindColor(int kind);
	const CVornicColor& KindColor(int kind) const;
	// The colour of any colour property kind.
	const CVornicColor& PropertyColor(int kind) const;
	bool ArchiveKinds(CVornicArchiveBase& archive);

	bool m_lightDepthCap = false;
	CVornicColor m_color{0, 0, 0, 1};
	CVornicColor m_edgeColor{0, 0, 0, 1};
	CVornicColor m_ambient{0.01, 0.01, 0.01, 1};
	CVornicColor m_specular{0.01, 0.01, 0.01, 1};
	CVornicColor m_emission{0, 0, 0, 1};
	CVornicColor m_kindColors[5];
	// Index 0 unused; 1 to 15 by enumTextureType.
	CVornicTexture m_textures[16];
	double m_scalars[kScalarKinds];
	// Red, green and blue of kinds 19 and 20.
	double m_kind19[3];
	double m_kind20[3];
	Emulation m_emulation;
	double m_density = 1000.0;
	double m_restitution = 0.4;
	double m_staticFriction = 0.5;
	bool m_switches[8] = {false, true, true, true, true, true, true, true};
	bool m_flagA = false;
	bool m_flagB = true;

private:
	void ResetValues();
};

} // namespace Vornic
