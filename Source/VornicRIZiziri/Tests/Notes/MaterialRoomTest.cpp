// Two viewers in one room on the in-process relay: a material edit made with one viewer's material
// tool is applied on the other as the material's own change, shows there in the panel in slider
// units, and is not sent back.
#include "../RoomClock/RoomMachines.h"

#include "Characters/VornicController.h"
#include "Data/VornicPackage.h"
#include "Framework/Application/SlateApplication.h"
#include "GUI/SceneUI/Tools/VornicSceneUIColorPickerController.h"
#include "GUI/SceneUI/Tools/VornicSceneUIMaterialController.h"
#include "GUI/SceneUI/Tools/VornicSceneUIMaterialPanel.h"
#include "GUI/SceneUI/Tools/VornicSceneUISlider.h"
#include "GUI/SceneUI/VornicSceneUIController.h"
#include "GUI/SceneUI/VornicSceneUIRoot.h"
#include "GUI/VornicHUD.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Materials/VornicBasicMaterial.h"
#include "Materials/VornicMaterial.h"
#include "Materials/VornicMaterialUtils.h"
#include "System/VornicViewerGameState.h"

#include <gtest/gtest.h>

using namespace VornicRoomTests;

namespace
{
	// One machine's material tool, and its copy of the shared material.
	struct FMaterialTool
	{
		// The HUD, shell, root and panel are in place, and both controllers have their owner,
		// before either controller binds to the root. The pick comes last, when the material has
		// its GUID, its basic material and its entry in the package. Machine.Local must already
		// exist, since it is used unchecked.
		explicit FMaterialTool(FViewerMachine& Machine)
		{
			Machine.Local->ClientSetHUD(AVornicHUD::StaticClass());
			AVornicHUD* Hud = Machine.Local->GetHUD<AVornicHUD>();
			Hud->PlayerOwner = Machine.Local;
			Shell = NewObject<UVornicSceneUIController>(Hud);
			Shell->Hud = Hud;
			Hud->SceneUIController = Shell;
			Shell->Root = NewObject<UVornicSceneUIRoot>(Hud);
			Panel = CreateWidget<UVornicSceneUIMaterialPanel>(Machine.Local, UVornicSceneUIMaterialPanel::StaticClass());
			Panel->EnsureLayoutBuilt();
			Shell->Root->MaterialPanel = Panel;
			Tool = NewObject<UVornicSceneUIMaterialController>(Shell);
			Tool->Owner = Shell;
			Shell->MaterialController = Tool;
			UVornicSceneUIColorPickerController* Picker = NewObject<UVornicSceneUIColorPickerController>(Shell);
			Picker->Owner = Shell;
			Shell->ColorPickerController = Picker;
			Tool->BindRoot(Shell->Root);
			Picker->BindRoot(Shell->Root);

			Material = Machine.Machine.World->SpawnActor<AVornicMaterial>();
			// Each machine spawns its own actor in its own world, so the fixed GUID in the main
			// package is what makes the two copies one shared material. A different GUID on one
			// side would leave an edit with no counterpart there.
			Material->SetEntityGuid(FVornicGUID(UVornicData::MainPackageID, FGuid(0x3A7, 0, 0, 1)));
			UVornicData* Data = Machine.Machine.GameState->GetVornicData();
			// The master materials, as play would load them.
			Data->LoadUnrealMaterials();
			bool bTranslucent = false;
			const FString Master = FVornicMaterialUtils::GetMaterialParent(EVornicMaterialType::eVornicPlastic, 1.f, false, bTranslucent, false);
			UVornicBasicMaterial* Basic =
				UVornicBasicMaterial::Create(EVornicMaterialType::eVornicPlastic, Data ? Data->GetUnrealMaterial(Master) : nullptr, Material);
			Basic->ParentMaterialName = Master;
			Material->SetBasicMaterial(Basic, false);
			Machine.Package->AddEntity(FVornicEntityRef(Material));
			// Selects the material in this machine's tool. Slider, tab and colour events of the
			// panel act on the selection, so without it the edits in the tests would go nowhere.
			Tool->HandleMaterialPicked(Material, TEXT("Shared"));
		}

		UVornicSceneUIController* Shell = nullptr;
		UVornicSceneUIMaterialPanel* Panel = nullptr;
		UVornicSceneUIMaterialController* Tool = nullptr;
		AVornicMaterial* Material = nullptr;
	};

	// Index counts only the "mat" messages on the relay, not all messages. An index past the end
	// gives an empty string instead of reading outside the array.
	FString Sent0Guid(const FTestRelay& Relay, int32 Index)
	{
		const TArray<TSharedPtr<FJsonObject>> Sent = Relay.Of(TEXT("mat"));
		return Sent.IsValidIndex(Index) ? Sent[Index]->GetStringField(TEXT("guid")) : FString();
	}

	class MaterialRoom : public ::testing::Test
	{
	protected:
		// Runs once for the suite, before a test makes its first widget. The check matters because
		// another suite in the same process may have created the application already.
		static void SetUpTestSuite()
		{
			if (!FSlateApplication::IsInitialized())
			{
				FSlateApplication::Create();
			}
		}
		// One round steps both machines and then lets the relay deliver. Tests run several rounds
		// after an edit, which gives it time to cross and gives an echo time to come back. A third
		// machine made inside a test is not stepped here.
		void Frames(int32 Count)
		{
			for (int32 I = 0; I < Count; ++I)
			{
				Host.Frame();
				Guest.Frame();
				Relay.Deliver();
			}
		}

		// Members are built in this order: the machines need the engine's game instance, and the
		// links need both machines and the relay. They are destroyed in reverse, so the links go
		// first.
		FTestWorld Engine{ViewerInstance()};
		FViewerMachine Host{Engine.GetGameInstance(), 1, true};
		FViewerMachine Guest{Engine.GetGameInstance(), 2, false};
		FTestRelay Relay;
		TArray<TSharedRef<FTestRelay::FLink>> Links{JoinByHand(Relay, {&Host, &Guest})};
	};
}

TEST_F(MaterialRoom, AnEditAppliesOnTheOtherViewerInSliderUnitsWithoutEcho)
{
	FMaterialTool HostTool(Host);
	FMaterialTool GuestTool(Guest);
	Frames(12);
	ASSERT_NE(UVornicCollabSceneSession::GetActive(HostTool.Material), nullptr);
	// Taken after the setup rounds, so the indexes and the count below start at the first edit of
	// this test, whatever was sent before it.
	const int32 Before = Relay.Of(TEXT("mat")).Num();

	// Moves the real slider rather than calling the session, so the panel, the tool, the session
	// and the relay all take part. Slider 60 is stored as specular 60 / 100 = 0.6.
	HostTool.Panel->SlidersByKey[TEXT("Material.Reflection")]->SetValue(60.f, true);
	Frames(12);
	float Specular = 0.f;
	ASSERT_TRUE(FVornicMaterialUtils::GetSpecular(HostTool.Material->BasicMaterial, Specular));
	EXPECT_NEAR(Specular, 0.6f, 1e-6f) << "applied here first";
	ASSERT_EQ(Guest.Session->FindMaterial(Sent0Guid(Relay, Before)), GuestTool.Material) << "the guest knows the material by its room GUID";
	ASSERT_TRUE(FVornicMaterialUtils::GetSpecular(GuestTool.Material->BasicMaterial, Specular));
	EXPECT_NEAR(Specular, 0.6f, 1e-6f) << "60 arrives as 0.6";
	EXPECT_NEAR(GuestTool.Panel->SlidersByKey[TEXT("Material.Reflection")]->Value, 60.f, 1e-3f) << "and shows 60";

	// A type and a colour travel too.
	HostTool.Panel->OnMaterialTab.Broadcast(2);
	// Sent with no frame after the tab change, so both edits cross in the same rounds. The order
	// counts: the type is the event at Before + 1, and the colour must still be on the material
	// once it has become glass.
	HostTool.Panel->OnMaterialColor.Broadcast(TEXT("Material.Color"), FLinearColor(0.f, 0.5f, 1.f, 1.f));
	Frames(12);
	EXPECT_EQ(GuestTool.Material->GetMaterialType_Internal(), EVornicMaterialType::eVornicGlass);
	EXPECT_EQ(GuestTool.Panel->ActiveTab, 2);
	EXPECT_EQ(FVornicMaterialUtils::GetBaseColor(GuestTool.Material->BasicMaterial), FLinearColor(0.f, 0.5f, 1.f, 1.f));

	const TArray<TSharedPtr<FJsonObject>> Sent = Relay.Of(TEXT("mat"));
	// Slider, tab and colour make three. The guest has had twelve rounds since the last edit, so
	// anything it sent back would raise the number.
	ASSERT_EQ(Sent.Num() - Before, 3) << "one event per edit, none echoed back";
	EXPECT_EQ(Sent[Before]->GetStringField(TEXT("key")), TEXT("Material.Reflection"));
	// The event carries the slider's 60, not the material's 0.6, so the receiving side does the
	// conversion.
	EXPECT_EQ(Sent[Before]->GetNumberField(TEXT("v")), 60.0);
	EXPECT_EQ(Sent[Before + 1]->GetStringField(TEXT("type")), TEXT("glass"));
}

TEST_F(MaterialRoom, ALateJoinerGetsTheLatestEditOfEachKindFromTheSnapshot)
{
	FMaterialTool HostTool(Host);
	FMaterialTool GuestTool(Guest);
	Frames(12);
	UVornicSceneUISlider* Reflection = HostTool.Panel->SlidersByKey[TEXT("Material.Reflection")];
	UVornicSceneUISlider* Roughness = HostTool.Panel->SlidersByKey[TEXT("Material.Roughness")];
	Reflection->SetValue(30.f, true);
	Frames(12);
	Roughness->SetValue(40.f, true);
	Frames(12);
	// The newest edit of a key replaces its note.
	Host.Session->NotifyMaterialValue(HostTool.Material, TEXT("Material.Reflection"), 60.f);
	Frames(12);
	// Two colour slots are two notes.
	Host.Session->NotifyMaterialColor(HostTool.Material, FLinearColor(1.f, 0.f, 0.f, 1.f), 0);
	// Called on the session, past the panel, so slot 1 can be noted although plastic offers a
	// single slot there. The blue that follows replaces the red in slot 0.
	Host.Session->NotifyMaterialColor(HostTool.Material, FLinearColor(0.f, 1.f, 0.f, 1.f), 1);
	Host.Session->NotifyMaterialColor(HostTool.Material, FLinearColor(0.f, 0.f, 1.f, 1.f), 0);
	Frames(12);

	// One note per material, op, key and slot, ordered by its latest edit.
	auto Identities = [](const UVornicCollabSceneSession* Session) {
		TArray<FString> Out;
		for (const TSharedPtr<FJsonObject>& Note : Session->MatNotes)
		{
			// The defaults stay when a note lacks the field. A colour note without a key therefore
			// prints as "color", two spaces and the slot.
			double Slot = 0.0;
			Note->TryGetNumberField(TEXT("slot"), Slot);
			FString Key;
			Note->TryGetStringField(TEXT("key"), Key);
			Out.Add(FString::Printf(TEXT("%s %s %d"), *Note->GetStringField(TEXT("op")), *Key, int32(Slot)));
		}
		return Out;
	};
	// Reflection was edited first (30) but again (60) after Roughness, so its note moves behind
	// it. Likewise slot 0 went red, then slot 1 green, then slot 0 blue, which puts slot 1 ahead
	// of slot 0. Six edits leave four notes.
	const TArray<FString> Expected = {TEXT("value Material.Roughness 0"), TEXT("value Material.Reflection 0"), TEXT("color  1"), TEXT("color  0")};
	EXPECT_EQ(Identities(Host.Session), Expected);
	ASSERT_EQ(Host.Session->MatNotes.Num(), 4);
	EXPECT_EQ(Host.Session->MatNotes[1]->GetNumberField(TEXT("v")), 60.0);
	EXPECT_EQ(Identities(Guest.Session), Expected) << "received edits are noted too, so the guest can hand them on as host";

	const TSharedRef<FJsonObject> Snapshot = Host.Session->BuildSnapshot();
	const TArray<TSharedPtr<FJsonValue>>* Mats = nullptr;
	ASSERT_TRUE(Snapshot->TryGetArrayField(TEXT("mats"), Mats));
	ASSERT_EQ(Mats->Num(), 4);

	// A machine that joins now takes them from the snapshot and notes them in turn.
	FViewerMachine Late(Engine.GetGameInstance(), 3, false);
	// Its copy of the material has to be in place before the snapshot is applied, or the notes
	// would find nothing to change. This machine is not linked to the relay; the snapshot is
	// handed over directly.
	FMaterialTool LateTool(Late);
	Late.Session->ApplySnapshot(Snapshot);
	float Specular = 0.f;
	float Rough = 0.f;
	ASSERT_TRUE(FVornicMaterialUtils::GetSpecular(LateTool.Material->BasicMaterial, Specular));
	ASSERT_TRUE(FVornicMaterialUtils::GetRoughness(LateTool.Material->BasicMaterial, Rough));
	EXPECT_NEAR(Specular, 0.6f, 1e-6f);
	EXPECT_NEAR(Rough, 0.4f, 1e-6f);
	EXPECT_EQ(FVornicMaterialUtils::GetBaseColor(LateTool.Material->BasicMaterial), FLinearColor(0.f, 0.f, 1.f, 1.f));
	EXPECT_EQ(Identities(Late.Session), Expected);

	// A material this machine does not have is noted and otherwise left alone.
	const TSharedRef<FJsonObject> Stray = MakeShared<FJsonObject>();
	Stray->SetStringField(TEXT("guid"), TEXT("{00000000-0000-0000-0000-0000000000FF}"));
	Stray->SetStringField(TEXT("op"), TEXT("alpha"));
	Stray->SetNumberField(TEXT("v"), 0.5);
	Late.Session->ApplyMaterial(Stray);
	ASSERT_EQ(Late.Session->MatNotes.Num(), 5);
	// The GUID went in with braces and capitals and is noted in plain lower case, so different
	// spellings of one GUID compare equal.
	EXPECT_EQ(Late.Session->MatNotes.Last()->GetStringField(TEXT("guid")), TEXT("00000000-0000-0000-0000-0000000000ff"));
}

// While only the host may interact, a guest's material edit changes nothing on the host.
TEST_F(MaterialRoom, WhileOnlyTheHostMayInteractAGuestsEditIsDropped)
{
	FMaterialTool HostTool(Host);
	FMaterialTool GuestTool(Guest);
	Frames(12);
	Host.Session->SetPermission(false, true);
	// The permission has to reach the guest before it edits; the assert below confirms that it
	// has.
	Frames(2);
	ASSERT_FALSE(Guest.Session->bPermInteract);
	// Both copies start as plastic, so glass on the host would show that the edit got through. The
	// guest's own copy is not checked.
	Guest.Session->NotifyMaterialType(GuestTool.Material, EVornicMaterialType::eVornicGlass);
	Frames(12);
	EXPECT_EQ(HostTool.Material->GetMaterialType_Internal(), EVornicMaterialType::eVornicPlastic);
}
