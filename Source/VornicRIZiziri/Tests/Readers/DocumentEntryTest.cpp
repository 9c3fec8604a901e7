// The reader's entry and its framework: opening, version gates, sections in stored order, progress,
// and the package manager's keys, names, records and queue.
#include "Data/VornicTransform.h"
#include "Managers/VornicVRPackageManager.h"
#include "ReaderTestKit.h"

#include <gtest/gtest.h>

#include <thread>

using namespace ReaderTest;

TEST(DocumentEntry, EmptyMissingNewerAndTruncatedDocuments)
{
	FTempDir Folder;
	// Zero bytes are an empty document: version 0, read as viewer-only, no sections.
	WriteBytes(Folder.Path / "empty.vrsim", "");
	const FRead Empty = ReadDocument(Folder.File("empty.vrsim"));
	EXPECT_TRUE(Empty.Success());
	EXPECT_TRUE(Empty.Package().bViewerOnly);
	// Even a document without content reports its first step, 3, and its end, 100.
	EXPECT_EQ(Empty.ProgressPercents(), TArray<int32>({3, 100}));

	const FRead Missing = ReadDocument(Folder.File("missing.vrsim"));
	EXPECT_FALSE(Missing.Success());
	// The error code is 0 here, so the code alone does not reveal a failure; Success() has to be
	// asked. No record comes out either, not even a progress step.
	EXPECT_EQ(Missing.ErrorCode(), 0);
	EXPECT_EQ(Missing.Records.Num(), 0);

	const FRead Newer = ReadText(Folder, "Version: 160006 Sections { Scenegraph { } }");
	EXPECT_FALSE(Newer.Success());
	// Only the refused version sets -1. The check comes after the first progress step and before
	// any section, so that step is the only record and the package has no objects.
	EXPECT_EQ(Newer.ErrorCode(), -1);
	EXPECT_EQ(Newer.ProgressPercents(), TArray<int32>({3}));
	EXPECT_EQ(Newer.Records.Num(), 1);
	EXPECT_EQ(Newer.Package().Objects.Num(), 0);
	const FRead Newest = ReadText(Folder, "Version: 160005 Sections { Scenegraph { } }");
	EXPECT_TRUE(Newest.Success());

	// A document cut in the middle fails after its first progress step.
	ASSERT_TRUE(EncodeFixture("scene.txtpb", Folder.Path / "whole.vrsim"));
	// Half of a real encoded scene stops in the middle of its data. The result has the same error
	// code as an absent file, but one progress record has already gone out, and nothing of the
	// scene follows it.
	const std::string Whole = ReadBytes(Folder.Path / "whole.vrsim");
	WriteBytes(Folder.Path / "cut.vrsim", Whole.substr(0, Whole.size() / 2));
	const FRead Cut = ReadDocument(Folder.File("cut.vrsim"));
	EXPECT_FALSE(Cut.Success());
	EXPECT_EQ(Cut.ErrorCode(), 0);
	EXPECT_EQ(Cut.ProgressPercents(), TArray<int32>({3}));
	EXPECT_EQ(Cut.Records.Num(), 1);
}

TEST(DocumentEntry, ExtensionsAndInit)
{
	// The extension is expected without its dot, and case does not matter.
	for (const TCHAR* Accepted : {TEXT("vrsim"), TEXT("VRSIM"), TEXT("360sim"), TEXT("vr360")})
	{
		EXPECT_TRUE(FVornicProtoSimReader::IsSupported(Accepted)) << TCHAR_TO_UTF8(Accepted);
	}
	for (const TCHAR* Refused : {TEXT(".vrsim"), TEXT(""), TEXT("sim")})
	{
		EXPECT_FALSE(FVornicProtoSimReader::IsSupported(Refused)) << TCHAR_TO_UTF8(Refused);
	}
	FVornicProtoSimReader Reader;
	FVornicReaderPackageManager Manager;
	Reader.PackageManager = &Manager;
	FReaderInitData Init;
	// The leading blanks are there to be trimmed. From the rest come the directory, /scenes/s1,
	// and the resource directory, which is the file path without its extension.
	Init.FilePath = TEXT("  /scenes/s1/plant.vrsim");
	EXPECT_TRUE(Reader.Init(Init));
	EXPECT_EQ(Reader.FilePath, TEXT("/scenes/s1/plant.vrsim"));
	EXPECT_EQ(Reader.FileDirectory, TEXT("/scenes/s1"));
	EXPECT_EQ(Reader.GetResourceDirectory(), TEXT("/scenes/s1/plant"));
}

TEST(DocumentEntry, VersionGatesOfDocumentAndSceneGraph)
{
	FTempDir Folder;
	struct FCase
	{
		int32 Version;
		bool bViewerOnly;
		float HandOpacity;
		float FieldOfView;
		bool bAccuratePhysics;
		bool bOldLighting;
		float LightPower;
	};
	// Below 10000 every document is viewer-only; hand opacity from 150100; FOV from 10205; physics
	// from 10320; the lighting flags from 10321; light power doubled from 10327.
	const FCase Cases[] = {
		{9999, true, 1.0f, 90.0f, false, true, 1.0f},
		{10204, false, 1.0f, 90.0f, false, true, 1.5f},
		{10205, false, 1.0f, 60.0f, false, true, 1.5f},
		{10320, false, 1.0f, 60.0f, true, true, 1.5f},
		{10326, false, 1.0f, 60.0f, true, false, 1.5f},
		{10327, false, 1.0f, 60.0f, true, false, 3.0f},
		{150100, false, 0.25f, 60.0f, true, false, 3.0f},
	};
	// Most rows sit on a gate or just below one, and a row's version is the only thing that
	// changes between reads. A value that differs between two rows therefore comes from a gate.
	for (const FCase& Case : Cases)
	{
		// Each stored value differs from what a closed gate gives: opacity 0.25 against 1, field
		// of view 60 against 90, physics on against off. A gate that opens too early or too late
		// therefore shows.
		const std::string Text = "Version: " + std::to_string(Case.Version) +
			" documentSettings { VRHandOpacity: 0.25 } Sections { Scenegraph { PlayerCameraFOV: 60 AccuratePhysics: true SceneLightsPowerFactor: 1.5 "
			"worldScaleFactor: 0.00005 } }";
		const FRead Read = ReadText(Folder, Text);
		ASSERT_TRUE(Read.Success()) << Case.Version;
		const FVornicReaderPackage& P = Read.Package();
		EXPECT_EQ(P.bViewerOnly, Case.bViewerOnly) << Case.Version;
		EXPECT_EQ(P.PermissionGUISettings->Settings.VRHandOpacity, Case.HandOpacity) << Case.Version;
		EXPECT_EQ(P.PlayerCameraFOV, Case.FieldOfView) << Case.Version;
		EXPECT_EQ(P.bAccuratePhysics, Case.bAccuratePhysics) << Case.Version;
		EXPECT_EQ(P.bUseOldStandaloneLighting, Case.bOldLighting) << Case.Version;
		// The stored factor 1.5 is ignored below 10000, giving 1, taken as it is up to 10326, and
		// doubled to 3 from 10327.
		EXPECT_FLOAT_EQ(P.SceneLightsPowerFactor, Case.Version < 10000 ? 1.0f : Case.LightPower) << Case.Version;
		// A scale below 0.0001 is 1.
		EXPECT_EQ(P.WorldScaleFactor, 1.0f);
	}
}

TEST(DocumentEntry, EachDisabledSettingClearsItsOwnPermissionOnly)
{
	FTempDir Folder;
	using FFlag = bool FVornicPermissionGUISettingData::*;
	// Each document field is paired with the member it switches off. Pointers to members let one
	// loop check every flag; a new setting needs only a new row.
	const std::pair<const char*, FFlag> Flags[] = {
		{"isVRCatalogDisabled", &FVornicPermissionGUISettingData::bVRCatalogEnabled},
		{"isVRMaterialDisabled", &FVornicPermissionGUISettingData::bVRMaterialEnabled},
		{"isVREnvironmentDisabled", &FVornicPermissionGUISettingData::bVREnvironmentEnabled},
		{"isVRNavigationDisabled", &FVornicPermissionGUISettingData::bVRNavigationEnabled},
		{"isVRNotesDisabled", &FVornicPermissionGUISettingData::bVRNotesEnabled},
		{"isVRHelpDisabled", &FVornicPermissionGUISettingData::bVRHelpEnabled},
		{"isVRSearchableDisabled", &FVornicPermissionGUISettingData::bVRSearchableEnabled},
		{"isVRMeasurementsDisabled", &FVornicPermissionGUISettingData::bVRMeasurementsEnabled},
		{"isVRSceneBuildingDisabled", &FVornicPermissionGUISettingData::bVRSceneBuildingEnabled},
		{"isVRVisualOptionsDisabled", &FVornicPermissionGUISettingData::bVRVisualOptionsEnabled},
		{"isVRCamerasDisabled", &FVornicPermissionGUISettingData::bVRCamerasEnabled},
		{"isVRPortalDisabled", &FVornicPermissionGUISettingData::bVRPortalEnabled},
		{"isVRSavingDisabled", &FVornicPermissionGUISettingData::bVRSavingEnabled},
		{"isVRMenuDisabled", &FVornicPermissionGUISettingData::bVRMenuEnabled},
		{"isTeleportGestureDisabled", &FVornicPermissionGUISettingData::bTeleportGestureEnabled},
		{"isTriggerGestureDisabled", &FVornicPermissionGUISettingData::bTriggerGestureEnabled},
		{"DisableVRWalking", &FVornicPermissionGUISettingData::bVRWalkingEnabled},
		{"DisableVRStrafe", &FVornicPermissionGUISettingData::bVRStrafeEnabled},
		{"DisableVRTurning", &FVornicPermissionGUISettingData::bVRTurningEnabled},
		{"DisableVRTeleportation", &FVornicPermissionGUISettingData::bVRTeleportationEnabled},
	};
	// Without settings the record keeps the structure's defaults (some of them off).
	const FRead Plain = ReadText(Folder, "Version: 160005");
	ASSERT_TRUE(Plain.Success() && Plain.Package().PermissionGUISettings);
	// The expected values come from a default-constructed structure, so changing a default there
	// does not break this check.
	const FVornicPermissionGUISettingData Defaults;
	for (const auto& [Field, Flag] : Flags)
	{
		EXPECT_EQ(Plain.Package().PermissionGUISettings->Settings.*Flag, Defaults.*Flag) << Field;
	}
	// With settings present, every flag is the negation of its own field.
	for (const auto& [Field, Flag] : Flags)
	{
		// One document per field, with only that field set. The others are absent and read as
		// false, so their permissions must be on, including those that are off by default.
		const FRead Read = ReadText(Folder, std::string("Version: 160005 documentSettings { ") + Field + ": true }");
		ASSERT_TRUE(Read.Success() && Read.Package().PermissionGUISettings) << Field;
		const FVornicPermissionGUISettingData& Settings = Read.Package().PermissionGUISettings->Settings;
		for (const auto& [Other, OtherFlag] : Flags)
		{
			// This compares addresses, not text. It works because both names come from the same
			// table, so they are equal only for the same row.
			EXPECT_EQ(Settings.*OtherFlag, Other != Field) << Field << " / " << Other;
		}
	}
}

TEST(DocumentEntry, OnlyAMainReadBecomesTheOpenDocument)
{
	FTempDir Folder;
	ASSERT_TRUE(EncodeFixture("scene.txtpb", Folder.Path / "main.vrsim"));
	FString& MainPath = FVornicVRPackageManager::Get().MainDocumentPath;
	// The path belongs to a manager shared by the whole process, and MainPath is a reference into
	// it, so the old value is saved here and put back at the end. The checks in between are
	// non-fatal, because a fatal one would return before the path is restored.
	const FString Before = MainPath;
	MainPath = TEXT("/open/scene.vrsim");
	FReadOptions Import;
	Import.bImport = true;
	EXPECT_TRUE(ReadDocument(Folder.File("main.vrsim"), Import).Success());
	// An import succeeds but leaves the open document's path alone; only the main read after it
	// replaces the path.
	EXPECT_EQ(MainPath, TEXT("/open/scene.vrsim"));
	EXPECT_TRUE(ReadDocument(Folder.File("main.vrsim")).Success());
	EXPECT_EQ(MainPath, Folder.File("main.vrsim"));
	MainPath = Before;
}

TEST(DocumentEntry, SectionsAreReadInStoredOrderAndImportsSkipTheEnvironment)
{
	FTempDir Folder;
	const std::string Text =
		"Version: 160005 "
		"Sections { Queries { SceneNodeQueries { guid: \"f0000000-0000-0000-0000-000000000001\" } } } "
		"Sections { SceneRenderInfo { vrinfo { EnableFog: true } } } "
		"Sections { Scenegraph { scenenodes { GUID: \"c0000000-0000-0000-0000-000000000001\" Name: \"N\" } } } "
		"Sections { SceneRenderInfo { } } "
		"Sections { name: \"nothing\" }";
	const FRead Read = ReadText(Folder, Text);
	ASSERT_TRUE(Read.Success());
	// Record 0 is the first progress step. The query follows at once because its section is stored
	// first, ahead of the scene graph.
	EXPECT_EQ(Read.Records[1]->GetType(), EVornicLoadedKind::Query);
	const TArray<FVornicLoadedDataPtr> RenderInfos = Read.OfKind(EVornicLoadedKind::RenderInfo);
	ASSERT_EQ(RenderInfos.Num(), 2);
	// An empty render information section still makes a record, and the package keeps the last
	// one.
	EXPECT_EQ(Read.Package().RenderInfo, RenderInfos[1]);
	EXPECT_LT(Read.Records.IndexOfByKey(Read.Node(TEXT("N"))), Read.Records.IndexOfByKey(RenderInfos[1]));
	// 88 before each render information, also right after the node range reached 88.
	EXPECT_EQ(Read.ProgressPercents().FilterByPredicate([](int32 P) { return P == 88; }).Num(), 3);

	FReadOptions Import;
	Import.bImport = true;
	const FRead Imported = ReadText(Folder, Text, Import);
	EXPECT_EQ(Imported.OfKind(EVornicLoadedKind::RenderInfo).Num(), 0);
	EXPECT_FALSE(Imported.Package().RenderInfo);
	// An import of the same scene type queues no scene type record but a document node.
	EXPECT_EQ(Imported.OfKind(EVornicLoadedKind::SceneType).Num(), 0);
	EXPECT_EQ(Imported.Actors<FVornicLoadedDocumentNode>(EVornicLoadedActorKind::DocumentNode).Num(), 1);
	// An import of a 360 document into a 3D scene stops at the scene-type check.
	const FRead Mismatch = ReadText(Folder, "Version: 160005 Sections { Scenegraph { SceneType: Scene360 scenenodes { Name: \"N\" } } }", Import);
	// Stopping at the scene type does not count as a failure: the read reports success, yet
	// neither the document node nor the scene's own node exists.
	EXPECT_TRUE(Mismatch.Success());
	EXPECT_EQ(Mismatch.Actors<FVornicLoadedNodeData>(EVornicLoadedActorKind::DocumentNode).Num(), 0);
	EXPECT_FALSE(Mismatch.Node(TEXT("N")));
}

TEST(DocumentEntry, ProgressWithinARange)
{
	FVornicProtoSimReader Reader;
	FVornicReaderPackageManager Manager;
	Reader.PackageManager = &Manager;
	// The step also sets the title and detail that the reports within a range carry, so it has to
	// come first.
	Reader.SendProgressStep(FProtoSimReaderProgress::LoadingNodes);
	for (int32 Index = 0; Index < 1000; ++Index)
	{
		// A report goes out only when the whole percent changes, so 1000 calls over the 32 percent
		// from 56 to 88 give 32 reports.
		Reader.SendProgressWithin(56, 88, Index, 1000);
	}
	// A count of 0 gives no report, which the total below confirms. The call after it passes index
	// 7 of 3 and is held at the end of its range.
	Reader.SendProgressWithin(56, 88, 5, 0);
	Reader.SendProgressWithin(30, 52, 7, 3);
	TArray<TSharedPtr<FVornicLoadedProgress>> Reports;
	FVornicLoadedDataPtr Record;
	while (Manager.Package->RecordQueue.Dequeue(Record))
	{
		Reports.Add(StaticCastSharedPtr<FVornicLoadedProgress>(Record));
	}
	// The step, one report per whole percent of the range, then the index past the count reports 52.
	ASSERT_EQ(Reports.Num(), 1 + 32 + 1);
	EXPECT_EQ(Reports[1]->Percent, 57);
	EXPECT_EQ(Reports[1]->Title, TEXT("SceneGraph"));
	EXPECT_EQ(Reports[1]->Detail, TEXT("LoadingNodes"));
	EXPECT_EQ(Reports[32]->Percent, 88);
	// Items are counted from one in the report, and the percent is cut, not rounded, so 88 is
	// reached only with the very last item.
	EXPECT_EQ(Reports[32]->ItemIndex, 1000);
	EXPECT_EQ(Reports[33]->Percent, 52);
	EXPECT_EQ(Reports[33]->ItemIndex, 3);
	FString Detail;
	FString Title;
	// 90 is not one of the known steps, so it has no texts.
	FProtoSimReaderProgress::GetProgressInfo(90, Detail, Title);
	EXPECT_TRUE(Detail.IsEmpty() && Title.IsEmpty());
}

TEST(ReaderPackage, KeysNamesAndActionIds)
{
	FVornicReaderPackageManager Manager;
	Manager.Package->PackageGUID = FVornicGUID(3, FGuid(1, 2, 3, 4));
	// An empty text gives the plain invalid key. A text that can't be parsed gives an invalid key
	// too, but one that carries the package id, so the two are not the same.
	EXPECT_EQ(Manager.CreateGuid(FString()), FVornicGUID::InvalidGUID);
	const FVornicGUID Unparsable = Manager.CreateGuid(TEXT("not a guid"));
	EXPECT_EQ(Unparsable.PackageID, 3);
	EXPECT_FALSE(Unparsable.IsValid());
	EXPECT_EQ(Manager.CreateGuid(TEXT("{00000001-0002-0003-0004-000000000005}")), Manager.CreateGuid(TEXT("00000001-0002-0003-0004-000000000005")));
	EXPECT_EQ(Manager.GenGuid().PackageID, 3);

	FString Name = TEXT("Box");
	// The name is changed in place, and outside an import it stays as it is.
	Manager.RemapUniName(Name);
	EXPECT_EQ(Name, TEXT("Box"));
	Manager.bIsImportOperation = true;
	FString Upper = TEXT("BOX");
	FString Lower = TEXT("box");
	// During an import a name is replaced by a GUID in text form. "Box", "BOX" and "box" must all
	// get the same one, or references that differ only in case would come apart.
	Manager.RemapUniName(Name);
	Manager.RemapUniName(Upper);
	Manager.RemapUniName(Lower);
	EXPECT_EQ(Name, Upper);
	EXPECT_EQ(Name, Lower);
	FGuid Parsed;
	EXPECT_TRUE(FGuid::ParseExact(Name, EGuidFormats::DigitsWithHyphens, Parsed));
	EXPECT_EQ(Name, Name.ToUpper());

	// Action ids start at 1 and run on across the different action types.
	EXPECT_EQ(Manager.CreateVornicActionData<FVornicLoadedGrabAction>()->ActionID, 1);
	EXPECT_EQ(Manager.CreateVornicActionData<FVornicLoadedClimbAction>()->ActionID, 2);
	// A number that is not a known scene type falls back to 0.
	EXPECT_EQ(ToSceneType(2), 0);
	EXPECT_EQ(ToSceneType(1), 1);
	// The prefix includes the underscore and ignores case, and nothing has to follow it. That is
	// why "GLOBAL_" counts and "globals_x" does not.
	for (const TCHAR* Global : {TEXT("global_x"), TEXT("GLOBAL_"), TEXT("Global_a_b")})
	{
		EXPECT_TRUE(FVornicReaderPackageManager::IsGlobalVar(Global)) << TCHAR_TO_UTF8(Global);
	}
	for (const TCHAR* Local : {TEXT("global"), TEXT("_global"), TEXT("globals_x"), TEXT("x_global")})
	{
		EXPECT_FALSE(FVornicReaderPackageManager::IsGlobalVar(Local)) << TCHAR_TO_UTF8(Local);
	}
}

TEST(ReaderPackage, AFreshPackageHoldsTheSceneDefaultsAndASceneTypeIsQueuedFinished)
{
	FVornicReaderPackageManager Manager;
	const FVornicReaderPackage& P = *Manager.Package;
	EXPECT_EQ(P.WorldScaleFactor, 1.0f);
	EXPECT_EQ(P.SceneLightsPowerFactor, 1.0f);
	EXPECT_EQ(P.UnitsLabel, 0);
	EXPECT_TRUE(P.bNoGroundNode);
	EXPECT_FALSE(P.bHasStartingView || P.bEnableVRFlying || P.bDisableVRFlyingCollision || P.bAccuratePhysics);
	EXPECT_FALSE(P.bUseOldStandaloneLighting || P.bMultipleLightsOnStandaloneDevices);
	// The field of view stays 0 until a scene graph is read, which sets either the stored value or
	// 90.
	EXPECT_EQ(P.PlayerCameraFOV, 0.0f);
	EXPECT_EQ(P.NavigationMode, -1);
	EXPECT_FALSE(P.bViewerOnly || P.bReadOnly);
	EXPECT_FALSE(P.PackageGUID.IsValid());

	Manager.ApplySceneType(1);
	// The scene type record goes straight to the queue and needs no separate FinishLoad.
	EXPECT_EQ(P.UnfinishedRecords.Num(), 0);
	FVornicLoadedDataPtr Out;
	ASSERT_TRUE(Manager.Package->RecordQueue.Dequeue(Out));
	ASSERT_EQ(Out->GetType(), EVornicLoadedKind::SceneType);
	EXPECT_EQ(StaticCastSharedPtr<FVornicLoadedSceneType>(Out)->SceneType, 1);
}

TEST(ReaderPackage, RecordsUnderOneKeyAndTheQueue)
{
	FVornicReaderPackageManager Manager;
	Manager.Package->PackageGUID = FVornicGUID(3, FGuid(1, 2, 3, 4));
	const FVornicGUID Key = Manager.GenGuid();
	TSharedPtr<FVornicLoadedNodeData> First = Manager.CreateActorData<FVornicLoadedNodeData>(Key);
	TSharedPtr<FVornicLoadedNodeData> Second = Manager.CreateActorData<FVornicLoadedNodeData>(Key);
	TSharedPtr<FVornicLoadedNodeData> Keyless = Manager.CreateActorData<FVornicLoadedNodeData>(FVornicGUID::InvalidGUID);
	// The later record takes over the key, but the earlier one is not dropped: both are still
	// unfinished, together with the one that has no key.
	EXPECT_EQ(Manager.MapEntity(Key), Second);
	EXPECT_EQ(Manager.Package->UnfinishedRecords.Num(), 3);
	// Forgetting the earlier record keeps the later one's entry.
	Manager.RemoveUnfinished(First);
	EXPECT_EQ(Manager.MapEntity(Key), Second);
	Manager.RemoveUnfinished(Second);
	EXPECT_FALSE(Manager.MapEntity(Key));

	// Records come out in the order they were finished, not made.
	Manager.FinishLoad(Keyless);
	// Finishing works even though this record was already taken off the unfinished list above.
	Manager.FinishLoad(Second);
	EXPECT_EQ(Manager.Package->UnfinishedRecords.Num(), 0);
	FVornicLoadedDataPtr Out;
	ASSERT_TRUE(Manager.Package->RecordQueue.Dequeue(Out));
	EXPECT_EQ(Out, Keyless);
	ASSERT_TRUE(Manager.Package->RecordQueue.Dequeue(Out));
	EXPECT_EQ(Out, Second);
	EXPECT_FALSE(Manager.Package->RecordQueue.Dequeue(Out));
	// Actor records but disassemblies are kept for the finalisation pass.
	EXPECT_TRUE(Second->NeedFinalization());
	EXPECT_FALSE(FVornicLoadedDisassembly().NeedFinalization());
}

TEST(ReaderPackage, ReadReferencesOwnTheirObjectUntilShared)
{
	// The counter is static because the destructor of a local structure can't use an ordinary
	// local variable. It is set to 0 again below so that a repeated run in the same process starts
	// afresh.
	static int32 Destroyed = 0;
	struct FCounted : FVornicTransform
	{
		~FCounted() override { ++Destroyed; }
	};
	Destroyed = 0;
	{
		FVornicReadReference Unused(new FCounted());
	}
	EXPECT_EQ(Destroyed, 1);
	TSharedPtr<FVornicTransform> Shared;
	{
		FVornicReadReference Converted(new FCounted());
		// Ownership passes to the shared pointer here. A second conversion must return that same
		// owner, as two separate ones would delete the object twice.
		Shared = Converted.ToSharedPtr<FVornicTransform>();
		EXPECT_EQ(Converted.ToSharedPtr<FVornicTransform>(), Shared);
	}
	// The count is still 1 from the unused reference: the converted one has gone out of scope
	// without deleting its object, which Shared keeps alive.
	EXPECT_EQ(Destroyed, 1);
	Shared.Reset();
	EXPECT_EQ(Destroyed, 2);
}

TEST(ReaderPackage, TheGameThreadDrainsWhileTheReadThreadQueues)
{
	FTempDir Folder;
	ASSERT_TRUE(EncodeFixture("scene.txtpb", Folder.Path / "scene.vrsim"));
	TSharedPtr<FVornicReaderPackageManager> Manager = MakeShared<FVornicReaderPackageManager>();
	Manager->Package->PackageGUID = FVornicGUID(TestPackageID, FGuid(5, 6, 7, 8));
	FVornicProtoSimReader Reader;
	Reader.PackageManager = Manager.Get();
	FReaderInitData Init;
	Init.FilePath = Folder.File("scene.vrsim");
	Reader.Init(Init);
	std::atomic<bool> bDone{false};
	// The thread works on locals of this test by reference, so it has to be joined before they go.
	// No fatal check may stand between here and the join, since returning with a running
	// std::thread ends the program.
	std::thread ReadThread([&] {
		Reader.ReadAsync();
		bDone = true;
	});
	TArray<FVornicLoadedDataPtr> Drained;
	FVornicLoadedDataPtr Record;
	// The flag must be tested before the queue. Once it is seen as true, every record has been
	// queued, so an empty queue then really is the end; in the reverse order, records queued
	// between the two tests could be lost.
	while (!bDone || !Manager->Package->RecordQueue.IsEmpty())
	{
		while (Manager->Package->RecordQueue.Dequeue(Record))
		{
			Drained.Add(Record);
		}
	}
	ReadThread.join();
	EXPECT_TRUE(Reader.Success());
	// The same file is read again without a second thread for comparison. The records are
	// different objects, so number and kinds are compared position by position.
	const FRead Serial = ReadDocument(Folder.File("scene.vrsim"));
	ASSERT_EQ(Drained.Num(), Serial.Records.Num());
	for (int32 Index = 0; Index < Drained.Num(); ++Index)
	{
		EXPECT_EQ(Drained[Index]->GetType(), Serial.Records[Index]->GetType()) << Index;
	}
}
