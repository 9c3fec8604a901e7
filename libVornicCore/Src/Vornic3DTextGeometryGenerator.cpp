#include "Vornic3DTextGeometryGenerator.h"

#include "VornicDefaultInstance.h"

namespace Vornic
{

CVornic3DTextGeometryGenerator* CVornic3DTextGeometryGenerator::pInstance = nullptr;

CVornic3DTextGeometryGenerator* CVornic3DTextGeometryGenerator::getInstance()
{
	if (pInstance == nullptr)
		pInstance = DefaultInstance<CVornic3DTextGeometryGenerator>();
	return pInstance;
}

void CVornic3DTextGeometryGenerator::SetInstance(CVornic3DTextGeometryGenerator* generator)
{
	pInstance = generator;
}

CVornic3DTextGeometryGenerator::CVornic3DTextGeometryGenerator() = default;
CVornic3DTextGeometryGenerator::~CVornic3DTextGeometryGenerator() = default;

bool CVornic3DTextGeometryGenerator::Generate(CVornicString&, CVornicString3DInfo*, std::vector<CVornicGeometry*>&,
	std::vector<CVornicMatrix>&)
{
	return false;
}

void CVornic3DTextGeometryGenerator::PrepareToWriteIntoArchive()
{
}

void CVornic3DTextGeometryGenerator::PrepareToWriteIntoArchiveUndo()
{
}

bool CVornic3DTextGeometryGenerator::IsSupportedFont(CVornicString)
{
	return false;
}

} // namespace Vornic
