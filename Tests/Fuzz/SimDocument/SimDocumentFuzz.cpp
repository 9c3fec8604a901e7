// One .sim file read by the core library's documents container, as an application opens a document:
// every document, entity record and block of the file. A read that succeeds is walked as an
// application walks a scene (every entity of every table, the scene trees, the bounding boxes, the
// materials, textures, cameras and lights referenced, the document's own dump), written again as a
// .sim file, and that file reads again. Each input starts from a new, empty container.
#include "VornicArchivableFactory.h"
#include "VornicBoundingBox.h"
#include "VornicDocument.h"
#include "VornicDocumentsContainer.h"
#include "VornicEntity.h"
#include "VornicEntityType.h"
#include "VornicSceneNode.h"
#include "VornicTestSimFile.h"

#include "FuzzFiles.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

using namespace Vornic;

namespace
{
void Walk(CVornicDocument* Document)
{
	for (unsigned int Bit = 0; Bit < 31; ++Bit)
	{
		const enumEntityType Type = enumEntityType(1u << Bit);
		for (unsigned int Index = 1; Index < Document->TableSize(Type); ++Index)
		{
			CVornicEntity* Entity = Document->EntityAt(Type, Index);
			if (Entity == nullptr)
			{
				continue;
			}
			(void)Entity->Name().toStdString();
			if (auto* Node = dynamic_cast<CVornicSceneNode*>(Entity))
			{
				std::vector<CVornicSceneNode*> Children;
				Node->Children(Children, false);
				(void)Node->Parent(false);
			}
		}
	}
	std::vector<CVornicSceneNode*> Nodes;
	Document->ListAllSceneNodes(Nodes, true);
	std::vector<CVornicBoundingBox> Boxes;
	Document->ListBoundingBoxes(Boxes, 0);
	std::vector<CVornicMaterial*> Materials;
	Document->ListAllReferencedMaterials(Materials, false, false);
	std::vector<CVornicTexture*> Textures;
	Document->ListAllReferencedTextures(Textures, true, false, false);
	std::vector<CVornicCamera*> Cameras;
	Document->ListAllReferencedCams(Cameras, false);
	std::vector<CVornicLightSource*> Lights;
	Document->ListAllReferencedLights(Lights, false);
	std::ostringstream Dump;
	Document->Print(Dump);
}

// A new, empty container for each input, so that nothing of one input reaches the next.
void FreshContainer()
{
	CVornicDocumentsContainer::SetDocumentContainer(new CVornicDocumentsContainer());
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	registerCoreArchivable();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	FreshContainer();
	const std::string Path = VornicFuzz::WriteInput("input.sim", Data, Size);
	std::vector<CVornicDocument*> Loaded;
	CVornicDocument* Active = VornicTest::LoadSimFile(Path, Loaded);
	if (Active == nullptr)
	{
		FreshContainer();
		return 0;
	}
	for (CVornicDocument* Document : Loaded)
	{
		Walk(Document);
	}
	const std::string Again = VornicFuzz::Folder() + "/again.sim";
	if (!VornicTest::SaveSimFile(Active, Again))
	{
		std::fprintf(stderr, "a document that was read cannot be written again\n");
		std::abort();
	}
	FreshContainer();
	std::vector<CVornicDocument*> Reloaded;
	if (VornicTest::LoadSimFile(Again, Reloaded) == nullptr)
	{
		std::fprintf(stderr, "a document written from a read one does not read again\n");
		std::abort();
	}
	for (CVornicDocument* Document : Reloaded)
	{
		Walk(Document);
	}
	FreshContainer();
	return 0;
}
