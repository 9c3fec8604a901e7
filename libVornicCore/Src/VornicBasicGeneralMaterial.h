#pragma once

#include <map>

#include "VornicCommonBasicMaterial.h"
#include "VornicShaderHolder.h"

namespace Vornic
{

// The concrete material description, type name "CVornicGeneralMaterial": the common material with
// a shader holder, the classic colour interface and the older archive layouts.
class CVornicBasicGeneralMaterial : public CVornicCommonBasicMaterial
{
public:
	CVornicBasicGeneralMaterial();
	CVornicBasicGeneralMaterial(const CVornicBasicGeneralMaterial& other);
	~CVornicBasicGeneralMaterial() override;

	static CVornicBasicGeneralMaterial* Create();
	// That many default materials in one array, released with delete[]; null for no materials.
	static CVornicBasicGeneralMaterial* Create(int count);

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;
	void* DataMemberSearch(int index, enumDataMemberType& type, CVornicString& name, bool update) override;
	CVornicString MaterialType() const override;

	// The type name of the material kind this material resembles most (plastic, metal, emitter,
	// dielectric, matte, thin subsurface, velvet, metallic paint, mirror, shiny metal or thin
	// dielectric); the earlier kind wins a tie, plastic when nothing scores.
	CVornicString ApproximateToBestDravikMaterial() const;
	// The kind's rule: the weights of the texture slots and parameters that count for it. A name
	// that is none of the kinds (compared ignoring case) leaves the maps unchanged.
	void FillDravikMaterialsProperties(CVornicString kind, std::map<enumTextureType, double>& textures,
		std::map<enumMaterialPropertyType, double>& properties) const;
	// The kind's score for this material.
	double DravikMaterialScore(CVornicString kind) const;
	void Clear() override;
	CVornicBasicMaterial* CreateCopy() const override;
	void ParameterChanged(CVornicString key, CVornicVariantValue& value) override;
	CVornicBasicMaterial* Interpolate(CVornicBasicMaterial* other, double t, bool takeDiscreteFromThis) override;
	void Emulate(CVornicBasicGeneralMaterial* source, bool texturesOnly, bool enabledTexturesOnly, bool unused) override;
	CVornicBasicGeneralMaterial* ApproximateToVornicGeneralMaterial() const override;
	using CVornicCommonBasicMaterial::ApproximateToVornicGeneralMaterial;

	void EnforceColorLimits();
	CVornicShaderHolder& ShaderHolder() { return m_shaderHolder; }
	const CVornicShaderHolder& ShaderHolder() const { return m_shaderHolder; }
	void SetShaderHolder(const CVornicShaderHolder& holder) { m_shaderHolder = holder; }

private:
	CVornicShaderHolder m_shaderHolder;
};

} // namespace Vornic
