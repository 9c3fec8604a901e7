// Saving the running scene: the game mode's SaveScene and the game state's SaveLevel write a scene
// document that the schema parses back with the registry's nodes, parents and transforms; empty and
// refused paths write nothing; the document node's read success opens the scene in the game state.
#include "../Play/PlayTestWorld.h"
#include "Data/VornicReaderTypes.h"
#include "Data/VornicTransform.h"
#include "Document.pb.h"
#include "DocumentWriter/VornicProtobufWriter.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "Managers/VornicVRPackageManager.h"
#include "Managers/VornicUIManager.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Misc/Paths.h"
#include "Section.pb.h"

#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

using namespace VornicPlayTests;

namespace
{
	namespace fs = std::filesystem;

	// TCHAR_TO_UTF8 gives a buffer that lives only to the end of the full expression, so the text
	// is copied into a std::string before it goes.
	std::string Utf8(const FString& Text) { return std::string(TCHAR_TO_UTF8(*Text)); }

	// Lists files and folders directly in Folder, without descending. With the error code passed
	// in, a folder that cannot be opened gives an empty set instead of an exception.
	std::set<std::string> FilesIn(const fs::path& Folder)
	{
		std::set<std::string> Names;
		std::error_code Error;
		for (const fs::directory_entry& Entry : fs::directory_iterator(Folder, Error))
		{
			Names.insert(Entry.path().filename().string());
		}
		return Names;
	}

	class SceneSave : public testing::Test
	{
	protected:
		// The order matters: the world supplies the data and scene manager, the root is set before
		// any node hangs below it, and Group exists before Child names it as parent. The result is
		// three nodes on two records.
		void SetUp() override
		{
			World = std::make_unique<FPlayWorld>();
			Data = World->GameState->GetVornicData();
			SaveDir = FVornicVRPackageManager::GetVRPackagesSaveDir() / FString(TEXT("scene-save-test"));
			std::error_code Error;
			// A folder left by an earlier test is cleared, since several tests compare the exact
			// listing. Having nothing to remove is no error, whereas a failed create_directories
			// throws and fails the test.
			fs::remove_all(Utf8(SaveDir), Error);
			fs::create_directories(Utf8(SaveDir));
			// The nodes hang below the main document node, the scene's root.
			World->GameState->GetSceneManager()->SetTheScene(World->MakeMainDocument());

			Shared = MakeShared<FVornicTransform>();
			Shared->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
			Group = Node(TEXT("Group"), Shared);
			Sibling = Node(TEXT("Sibling"), Shared);
			Shared->SetTransform(FTransform(FQuat::Identity, FVector(1.0, 2.0, 3.0), FVector::OneVector), true, false, false);

			Own = MakeShared<FVornicTransform>();
			Own->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
			Child = Node(TEXT("Child"), Own, Group);
			// The turn of 0.5 radians with scale 2 gives off-diagonal entries of about 0.96 in
			// size, so a missing transpose or sign shows up in the saved matrix.
			Own->SetTransform(FTransform(FQuat(FVector::UpVector, 0.5), FVector(10.0, 0.0, 0.0), FVector(2.0)), true, false, false);
		}

		// Spawns a node and enters it in SceneNodes by hand. Passing the same Record twice makes
		// two nodes share it, and leaving out Parent gives a node without a parent node.
		AVornicTransformNode* Node(const TCHAR* Name, const TSharedPtr<FVornicTransform>& Record, AVornicTransformNode* Parent = nullptr)
		{
			AVornicTransformNode* Spawned = World->GetWorld()->SpawnActor<AVornicTransformNode>();
			Spawned->SetNodeName(Name);
			Spawned->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
			Spawned->SetParentNode(Parent, TEXT("KeepRelative"));
			Spawned->SetVornicTransform(Record);
			Data->SceneNodes.Add(Spawned);
			return Spawned;
		}

		FString PathOf(const TCHAR* Name) const { return SaveDir / FString(Name); }

		VornicProtoBuf::Document Read(const FString& Path) const
		{
			std::ifstream In(Utf8(Path), std::ios::binary);
			std::stringstream Bytes;
			Bytes << In.rdbuf();
			VornicProtoBuf::Document Doc;
			// An ASSERT cannot be used here, as googletest's fatal checks need a function that
			// returns void. After a failed parse the caller still gets a document and goes on.
			EXPECT_TRUE(Doc.ParseFromString(Bytes.str())) << Utf8(Path);
			return Doc;
		}

		// The result points into Doc, so Doc must be a named variable that outlives it. With fewer
		// than two sections it falls back to a static empty graph, so the lookups find nothing
		// instead of indexing out of range.
		static const VornicProtoBuf::SceneGraph& GraphOf(const VornicProtoBuf::Document& Doc)
		{
			static const VornicProtoBuf::SceneGraph Empty;
			return Doc.sections_size() > 1 ? Doc.sections(1).scenegraph() : Empty;
		}

		// Returns the first node of that name, or null. The pointer belongs to the graph, and
		// callers assert it before reading through it.
		static const VornicProtoBuf::SceneNode* FindNode(const VornicProtoBuf::SceneGraph& Graph, const std::string& Name)
		{
			for (const VornicProtoBuf::SceneNode& Node : Graph.scenenodes())
			{
				if (Node.name() == Name)
				{
					return &Node;
				}
			}
			return nullptr;
		}

		// The comparison is exact, letter case included, so the guid must be spelled as GuidText
		// spells it.
		static const VornicProtoBuf::Transform* FindTransform(const VornicProtoBuf::SceneGraph& Graph, const std::string& Guid)
		{
			for (const VornicProtoBuf::Transform& Transform : Graph.transforms())
			{
				if (Transform.guid() == Guid)
				{
					return &Transform;
				}
			}
			return nullptr;
		}

		// Only the Guid part is used and the package number is dropped. The format has 32 hex
		// digits and 4 hyphens, which is the length of 36 that the tests check.
		static std::string GuidText(const FVornicGUID& Key) { return Utf8(Key.Guid.ToString(EGuidFormats::DigitsWithHyphens)); }

		// Declared first and so destroyed last: the two shared records below are released while
		// the world still exists. The raw pointers own nothing and are valid only as long as the
		// world is.
		std::unique_ptr<FPlayWorld> World;
		UVornicData* Data = nullptr;
		FString SaveDir;
		TSharedPtr<FVornicTransform> Shared;
		TSharedPtr<FVornicTransform> Own;
		AVornicTransformNode* Group = nullptr;
		AVornicTransformNode* Sibling = nullptr;
		AVornicTransformNode* Child = nullptr;
	};
}

TEST_F(SceneSave, SavedDocumentReadsBackWithNodesParentsAndTransforms)
{
	const FString Path = PathOf(TEXT("saved.vrsim"));
	World->GameMode->SaveScene(Path, World->GameState);
	const VornicProtoBuf::Document Doc = Read(Path);

	EXPECT_EQ(Doc.version(), 160005);
	EXPECT_TRUE(Doc.has_documentsettings());
	// Fatal, because the checks below index sections 0 to 4.
	ASSERT_EQ(Doc.sections_size(), 5);
	EXPECT_TRUE(Doc.sections(0).has_queries());
	EXPECT_EQ(Doc.sections(1).name(), "SceneGraph");
	EXPECT_EQ(Doc.sections(2).name(), "RenderInfo");
	EXPECT_TRUE(Doc.sections(2).has_scenerenderinfo());
	EXPECT_TRUE(Doc.sections(3).has_animation());
	EXPECT_TRUE(Doc.sections(4).has_vrdata());

	const VornicProtoBuf::SceneGraph& Graph = GraphOf(Doc);
	// Group, Sibling and Child only: the document node set as root is not written as a scene node.
	ASSERT_EQ(Graph.scenenodes_size(), 3);
	const VornicProtoBuf::SceneNode* GroupOut = FindNode(Graph, "Group");
	const VornicProtoBuf::SceneNode* SiblingOut = FindNode(Graph, "Sibling");
	const VornicProtoBuf::SceneNode* ChildOut = FindNode(Graph, "Child");
	ASSERT_TRUE(GroupOut && SiblingOut && ChildOut);
	// Keys of the main package keep their value, as upper-case hyphenated text.
	EXPECT_EQ(GroupOut->guid(), GuidText(Group->GetEntityGuid()));
	EXPECT_EQ(ChildOut->guid(), GuidText(Child->GetEntityGuid()));
	EXPECT_EQ(GroupOut->parentguid(), "");
	EXPECT_EQ(ChildOut->parentguid(), GroupOut->guid());
	EXPECT_TRUE(GroupOut->visibile());

	// Two nodes on one unchanged record share one transform entry.
	EXPECT_EQ(Graph.transforms_size(), 2);
	EXPECT_EQ(GroupOut->transformguid(), GuidText(Shared->GetEntityGuid()));
	EXPECT_EQ(SiblingOut->transformguid(), GroupOut->transformguid());
	const VornicProtoBuf::Transform* Translated = FindTransform(Graph, GroupOut->transformguid());
	ASSERT_NE(Translated, nullptr);
	// Transposed, first axis mirrored, bottom row as it is.
	const VornicProtoBuf::Matrix& T = Translated->transformmatrix();
	// The engine's matrix keeps translation in its last row, so transposing moves (1, 2, 3) to the
	// last column, and mirroring the first axis makes it (-1, 2, 3). m00 lies in both the mirrored
	// row and column, so its sign flips twice and it stays 1.
	EXPECT_EQ(T.m03(), -1.0);
	EXPECT_EQ(T.m13(), 2.0);
	EXPECT_EQ(T.m23(), 3.0);
	EXPECT_EQ(T.m30(), 0.0);
	EXPECT_EQ(T.m31(), 0.0);
	EXPECT_EQ(T.m32(), 0.0);
	EXPECT_EQ(T.m33(), 1.0);
	EXPECT_EQ(T.m00(), 1.0);

	const VornicProtoBuf::Transform* Turned = FindTransform(Graph, ChildOut->transformguid());
	ASSERT_NE(Turned, nullptr);
	const FMatrix M = Own->ToMatrix();
	const VornicProtoBuf::Matrix& R = Turned->transformmatrix();
	// Indices swap because of the transpose. Entries with exactly one index on the first axis also
	// change sign, while m12 and m21 touch only the other axes and keep theirs.
	EXPECT_EQ(R.m01(), -M.M[1][0]);
	EXPECT_EQ(R.m10(), -M.M[0][1]);
	EXPECT_EQ(R.m12(), M.M[2][1]);
	EXPECT_EQ(R.m21(), M.M[1][2]);
	EXPECT_EQ(R.m03(), -10.0);
	// Guards the comparisons above: without a turn both sides would be zero and a wrong sign would
	// pass unnoticed.
	EXPECT_NE(R.m01(), 0.0);
}

TEST_F(SceneSave, MovedNodeGetsATransformOfItsOwnAndTheSharedRecordStays)
{
	// Must come before the move, since Unreal refuses to move a static component in a running
	// world.
	Sibling->SetNodeMobility(EComponentMobility::Movable);
	Sibling->SetNodeTransform_Internal(FTransform(FQuat::Identity, FVector(7.0, 8.0, 9.0), FVector::OneVector), false, false);
	const FString Path = PathOf(TEXT("moved.vrsim"));
	World->GameMode->SaveScene(Path, World->GameState);
	const VornicProtoBuf::Document Doc = Read(Path);
	const VornicProtoBuf::SceneGraph& Graph = GraphOf(Doc);

	const VornicProtoBuf::SceneNode* GroupOut = FindNode(Graph, "Group");
	const VornicProtoBuf::SceneNode* SiblingOut = FindNode(Graph, "Sibling");
	ASSERT_TRUE(GroupOut && SiblingOut);
	EXPECT_EQ(GroupOut->transformguid(), GuidText(Shared->GetEntityGuid()));
	ASSERT_NE(SiblingOut->transformguid(), GroupOut->transformguid());
	EXPECT_EQ(SiblingOut->transformguid().size(), 36u);
	// The shared record, the child's record and the new entry for the moved sibling.
	EXPECT_EQ(Graph.transforms_size(), 3);
	const VornicProtoBuf::Transform* Moved = FindTransform(Graph, SiblingOut->transformguid());
	ASSERT_NE(Moved, nullptr);
	EXPECT_EQ(Moved->transformmatrix().m03(), -7.0);
	EXPECT_EQ(Moved->transformmatrix().m23(), 9.0);
	EXPECT_EQ(FindTransform(Graph, GroupOut->transformguid())->transformmatrix().m03(), -1.0);
}

TEST_F(SceneSave, KeysOfOtherPackagesGetNewTextThatStaysTheSame)
{
	Child->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID + 1));
	const FString First = PathOf(TEXT("first.vrsim"));
	const FString Second = PathOf(TEXT("second.vrsim"));
	// Saving twice in one run shows that the replacement key is remembered, not drawn anew for
	// each document.
	World->GameMode->SaveScene(First, World->GameState);
	World->GameMode->SaveScene(Second, World->GameState);
	const VornicProtoBuf::Document FirstDoc = Read(First);
	const VornicProtoBuf::Document SecondDoc = Read(Second);
	const VornicProtoBuf::SceneNode* Once = FindNode(GraphOf(FirstDoc), "Child");
	const VornicProtoBuf::SceneNode* Again = FindNode(GraphOf(SecondDoc), "Child");
	ASSERT_TRUE(Once && Again);
	EXPECT_EQ(Once->guid().size(), 36u);
	// GuidText leaves out the package number, so a difference here means the guid digits
	// themselves were replaced.
	EXPECT_NE(Once->guid(), GuidText(Child->GetEntityGuid()));
	EXPECT_EQ(Again->guid(), Once->guid());
	// The child's parent keeps its main-package key.
	EXPECT_EQ(Once->parentguid(), GuidText(Group->GetEntityGuid()));

	EXPECT_EQ(VornicProtobufWriter::RemapGuid(FVornicGUID()), TEXT(""));
	EXPECT_EQ(VornicProtobufWriter::RemapGuid(FVornicGUID(UVornicData::MainPackageID, FGuid())), TEXT(""));
}

TEST_F(SceneSave, SaveLevelReplacesAnExistingDocumentAndLeavesNoTemporaryFile)
{
	const FString Path = PathOf(TEXT("level.vrsim"));
	{
		// The inner scope closes the stream, so the old bytes are on file before the link is made
		// and the save begins.
		std::ofstream Old(Utf8(Path), std::ios::binary);
		Old << "not a document";
	}
	// A second name of the old file: the save writes a new file and renames it over the old one,
	// so what the old file held is never overwritten in place.
	const fs::path Kept = fs::path(Utf8(SaveDir)) / "kept";
	fs::create_hard_link(Utf8(Path), Kept);
	World->GameState->SaveLevel(Path);
	const VornicProtoBuf::Document Doc = Read(Path);
	EXPECT_EQ(GraphOf(Doc).scenenodes_size(), 3);
	std::ifstream Old(Kept, std::ios::binary);
	EXPECT_EQ(std::string(std::istreambuf_iterator<char>(Old), {}), "not a document");
	// Removed before the listing, which must match exactly; a leftover temporary file would appear
	// there as an extra name.
	fs::remove(Kept);
	// The document and its resource folder, nothing else.
	EXPECT_EQ(FilesIn(Utf8(SaveDir)), std::set<std::string>({"level", "level.vrsim"}));
}

TEST_F(SceneSave, EmptyOrRefusedPathsWriteNothing)
{
	// Beside the private home, temporary and saved folders of the test run, inside none of them.
	const FString Outside = FPaths::GetPath(FString(UTF8_TO_TCHAR(std::getenv("HOME")))) / FString(TEXT("outside-save"));
	// The folder has to exist, so that its staying empty is due to the refusal and not to a
	// missing target.
	fs::create_directories(Utf8(Outside));
	// In the third path, "sub/.." leads back to SaveDir and the next ".." leaves it, so both
	// escaped paths name a file one level above.
	const FString Refused[] = {
		Outside / FString(TEXT("scene.vrsim")),
		SaveDir / FString(TEXT("../escaped.vrsim")),
		SaveDir / FString(TEXT("sub/../../escaped.vrsim")),
		FString(TEXT("relative.vrsim")),
		PathOf(TEXT("bad\nname.vrsim")),
		FString(TEXT("https://example.invalid/scene.vrsim")),
	};
	World->GameMode->SaveScene(TEXT(""), World->GameState);
	World->GameState->SaveLevel(TEXT(""));
	for (const FString& Path : Refused)
	{
		EXPECT_FALSE(VornicProtobufWriter::IsWritableLocation(Path)) << Utf8(Path);
		World->GameState->SaveLevel(Path);
	}
	EXPECT_TRUE(FilesIn(Utf8(SaveDir)).empty());
	EXPECT_TRUE(FilesIn(Utf8(Outside)).empty());
	// This is the parent of SaveDir, where escaped.vrsim would have landed.
	EXPECT_TRUE(FilesIn(Utf8(FVornicVRPackageManager::GetVRPackagesSaveDir())) == std::set<std::string>({"scene-save-test"}));
	EXPECT_FALSE(fs::exists("relative.vrsim"));

	// A folder that does not exist cannot receive the document; nothing is left behind.
	const VornicProtobufWriter Missing(PathOf(TEXT("missing/scene.vrsim")), World->GetWorld(), World->GameState);
	// Nothing is called between construction and this question, so the attempt to write is already
	// over once the constructor returns.
	EXPECT_FALSE(Missing.WasWritten());
	EXPECT_TRUE(FilesIn(Utf8(SaveDir)).empty());
}

// A save the writer could not make is told to the user, as the package saves tell theirs; one that
// was made is not.
TEST_F(SceneSave, ASaveThatWroteNothingIsToldToTheUser)
{
	UVornicUIManager* UI = World->GetGameInstance()->GetUIManager();
	ASSERT_NE(UI, nullptr);
	// Later counts are compared with this one, so boxes that are already open do not matter.
	const int32 Before = UI->NumMessageBoxes();
	World->GameMode->SaveScene(PathOf(TEXT("told.vrsim")), World->GameState);
	EXPECT_TRUE(fs::exists(Utf8(PathOf(TEXT("told.vrsim")))));
	EXPECT_EQ(UI->NumMessageBoxes(), Before);

	World->GameMode->SaveScene(PathOf(TEXT("missing/told.vrsim")), World->GameState);
	// Fatal, because Last() below needs at least one message box.
	ASSERT_EQ(UI->NumMessageBoxes(), Before + 1);
	UVornicNewPortalDesktopConfirmModal* Box = UI->GetMessageModal(UI->GetMessageBoxGuids().Last());
	ASSERT_NE(Box, nullptr);
	// The expected text comes from the same lookup by key, so the check does not depend on the
	// language in use.
	EXPECT_EQ(Box->GetTitleText(), UVornicNewPortalController::LocalizedMessage(TEXT("Save")));
	EXPECT_EQ(Box->GetMessageText(), UVornicNewPortalController::LocalizedMessage(TEXT("SavingFailed")));
}

TEST_F(SceneSave, ReadSuccessOfTheDocumentNodeOpensTheSceneInTheGameState)
{
	AVornicDocumentNode* Document = World->MakeMainDocument();
	bool bDelegateRan = false;
	Document->OnDocumentReadFinished.BindLambda([&](const FVornicReaderEventData&) { bDelegateRan = true; });
	FVornicReaderEventData Event;
	Event.bHasStartingPose = true;
	Event.NavigationMode = 3;
	// Both flags start as false, so finding them true afterwards shows that OnReadSuccess set
	// them.
	World->GameState->StartData.bHasStartView = false;
	World->GameState->StartData.bExploreMode = false;
	Document->OnReadSuccess(Event);
	EXPECT_TRUE(World->GameState->StartData.bHasStartView);
	EXPECT_TRUE(World->GameState->StartData.bExploreMode);
	// A bound delegate runs in addition to the game state's update, and before OnReadSuccess
	// returns, as nothing here waits for it.
	EXPECT_TRUE(bDelegateRan);
}
