// One .sim file read by the core library's documents container, then used as an application uses a
// document it opened. Each input starts from a new, empty container.
// 1. The read: every document, entity record and block of the file. A read that fails ends the input.
// 2. The walk: every entity of every table, the scene trees, the bounding boxes, the materials,
//    textures, cameras and lights referenced, the document's own dump.
// 3. The round trip: the document is written again as a .sim file and read back until what is read
//    back dumps as what was written, which takes at most three writes.
// 4. The use, with the B-spline and arc mathematics a host installs: the B-splines become line paths,
//    every line path is measured, sampled and bounded, the scene's nodes are collected into their
//    tables (triangulating the geometry) as a writer takes them, and the changed document is written
//    and read back once more.
#include "Paths/PathTestEvaluators.h"
#include "VornicArchivableFactory.h"
#include "VornicBoundingBox.h"
#include "VornicDocument.h"
#include "VornicDocumentsContainer.h"
#include "VornicEntity.h"
#include "VornicEntityType.h"
#include "VornicLinePath.h"
#include "VornicSceneNode.h"
#include "VornicTablesCollection.h"
#include "VornicTestDocumentDump.h"
#include "VornicTestSimFile.h"

#include "FuzzFiles.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <vector>

using namespace Vornic;

namespace
{
[[noreturn]] void Fail(const char* What)
{
	std::fprintf(stderr, "%s\n", What);
	std::abort();
}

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

// What a viewer does with an opened document: its B-splines as line paths, each line path measured,
// sampled and bounded, and its scene's nodes collected into the tables a writer reads.
void Use(const std::vector<CVornicDocument*>& Documents)
{
	CVornicDocumentsContainer::DocumentsContainer()->ReplaceBSplinesWithLinePathsInAllDocuments();
	for (CVornicDocument* Document : Documents)
	{
		for (unsigned int Index = 1; Index < Document->TableSize(eEntityType_LINE_PATH); ++Index)
		{
			auto* Line = dynamic_cast<CVornicLinePath*>(Document->EntityAt(eEntityType_LINE_PATH, Index));
			if (Line == nullptr)
			{
				continue;
			}
			std::vector<CVornicBoundingBox> Boxes;
			Line->ListBoundingBoxes(Boxes, 0);
			if (CVornicBasicPath* Path = Line->BasicPath())
			{
				(void)Path->Length();
				(void)Path->Evaluate(0.5, false);
				std::vector<double> Samples;
				Path->SampleForTessellation(Samples);
				(void)Line->IsPlanar();
			}
		}
		CVornicTablesCollection Collection;
		std::vector<CVornicTablesCollection> Decals;
		CVornicMatrix World;
		Document->LoadIntoTablesCollection(Collection, World, &Decals);
		(void)Collection.TablesSizes(eEntityType_POLYGONS_TABLE, true);
		(void)Collection.TablesSizes(eEntityType_VERTICES_TABLE, false);
		(void)Collection.HasVisibleVerticies();
		Collection.SortByMaterial();
	}
}

// The writes after which a read document no longer changes: the first, then one for each of the two
// steps from an object to its geometry's tables, and the one that shows it.
constexpr int kSettlingWrites = 3;

std::string DumpOf(CVornicDocument* Document)
{
	return VornicTest::NormaliseUuids(VornicTest::Dump(Document), 1);
}

// A new, empty container for each input, so that nothing of one input reaches the next.
void FreshContainer()
{
	CVornicDocumentsContainer::SetDocumentContainer(new CVornicDocumentsContainer());
}

CVornicDocument* LoadAgain(const std::string& Path, std::vector<CVornicDocument*>& Loaded, const char* Failure)
{
	FreshContainer();
	CVornicDocument* Active = VornicTest::LoadSimFile(Path, Loaded);
	if (Active == nullptr)
	{
		Fail(Failure);
	}
	return Active;
}

VornicTest::DeBoorEvaluator Splines;
VornicTest::CircleEvaluator Arcs;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
	registerCoreArchivable();
	CVornicBSplineEvaluater::SetInstance(&Splines);
	CVornicEvaluator::SetInstance(&Arcs);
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
	// A write leaves out what is deleted and writes the tables nothing live refers to as empty slots;
	// the next write leaves out those slots, and a table that only such a table referred to becomes one.
	// So what is read back settles within a write for each step of that chain (three at most): from
	// then on the document read back dumps as the one written. (The bytes are not compared: the sets
	// of IDs are written in the order of the UUIDs that each read renews.)
	std::vector<CVornicDocument*> Checked;
	for (int Round = 0;; ++Round)
	{
		const std::string Dumped = DumpOf(Active);
		const std::string Written = VornicFuzz::Folder() + "/written" + std::to_string(Round % 2) + ".sim";
		if (!VornicTest::SaveSimFile(Active, Written))
		{
			Fail(Round == 0 ? "a document that was read cannot be written again" : "a document read back cannot be written again");
		}
		Checked.clear();
		Active = LoadAgain(Written, Checked, "a document written from a read one does not read again");
		for (CVornicDocument* Document : Checked)
		{
			Walk(Document);
		}
		if (DumpOf(Active) == Dumped)
		{
			break;
		}
		if (Round == kSettlingWrites)
		{
			Fail("a document written and read back does not settle: what is read back differs from what was written");
		}
	}

	Use(Checked);
	const std::string Used = VornicFuzz::Folder() + "/used.sim";
	if (!VornicTest::SaveSimFile(Active, Used))
	{
		Fail("a document with its B-splines turned into line paths cannot be written");
	}
	std::vector<CVornicDocument*> Final;
	LoadAgain(Used, Final, "a document with its B-splines turned into line paths does not read again");
	for (CVornicDocument* Document : Final)
	{
		Walk(Document);
	}
	FreshContainer();
	return 0;
}
