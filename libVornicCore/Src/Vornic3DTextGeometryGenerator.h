#pragma once

#include "VornicMatrix.h"
#include "VornicString.h"

#include <vector>

namespace Vornic
{

class CVornicGeometry;
class CVornicString3DInfo;

// The replaceable service that outlines a text into one glyph geometry and one placement matrix
// per character. The library's own instance supports no font; an application that can outline
// fonts installs its own with SetInstance, which never deletes the previous instance.
class CVornic3DTextGeometryGenerator
{
public:
	static CVornic3DTextGeometryGenerator* getInstance();
	static void SetInstance(CVornic3DTextGeometryGenerator* generator);

	CVornic3DTextGeometryGenerator();
	virtual ~CVornic3DTextGeometryGenerator();

	// On success one geometry and one matrix per character of the text, in text order.
	virtual bool Generate(CVornicString& text, CVornicString3DInfo* settings, std::vector<CVornicGeometry*>& geometries,
		std::vector<CVornicMatrix>& matrices);
	virtual void PrepareToWriteIntoArchive();
	virtual void PrepareToWriteIntoArchiveUndo();
	virtual bool IsSupportedFont(CVornicString fontFile);

private:
	static CVornic3DTextGeometryGenerator* pInstance;
};

} // namespace Vornic
