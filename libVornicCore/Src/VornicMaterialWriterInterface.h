#pragma once

#include "VornicString.h"

namespace Vornic
{

class CVornicColor;
class CVornicMaterial;
class CVornicTexture;
enum enumTextureType : int;

// The base of writers of materials into an outside format. It holds no data; a host derives its
// writer from it and gives the operations of its format: one material's record from its begin to
// its end, and the whole material. The header and footer of the written file do nothing unless the
// writer gives them.
class CVornicMaterialWriterInterface
{
public:
	virtual ~CVornicMaterialWriterInterface() = default;

	virtual void BeginMaterial(CVornicString name) = 0;
	virtual void WriteDiffuseColor(const CVornicColor& color) = 0;
	virtual void WriteAmbientColor(const CVornicColor& color) = 0;
	virtual void WriteSpecularColor(const CVornicColor& color) = 0;
	virtual void WriteEmissiveColor(const CVornicColor& color) = 0;
	virtual void WriteShininess(double shininess) = 0;
	virtual void WriteTransparency(double transparency) = 0;
	virtual void WriteReflectivity(double reflectivity) = 0;
	virtual void WriteIndexOfRefraction(double index) = 0;
	virtual void WriteTexture(enumTextureType slot, const CVornicTexture& texture) = 0;
	virtual void EndMaterial() = 0;

	virtual void WriteHeader(CVornicString) {}
	virtual void WriteFooter() {}

	// Writes one whole material, commonly through the operations above.
	virtual bool WriteMaterial(CVornicMaterial* material) = 0;
};

} // namespace Vornic
