// The material tool in a played scene: material mode around the character's modes, the type tabs and
// which sliders each type shows, parameter edits sent at most every 0.1 s and read back, colours per
// slot, captured swatches with apply, delete and a bounded undo, and preview renders one at a time.
#include "../Play/PlayTestWorld.h"

#include "Characters/VornicCharacterInterface.h"
#include "Characters/VornicDesktopCharacter.h"
#include "Components/VerticalBox.h"
#include "Engine/Texture2D.h"
#include "Framework/Application/SlateApplication.h"
#include "GUI/SceneUI/Tools/VornicSceneUIColorPickerController.h"
#include "GUI/SceneUI/Tools/VornicSceneUIColorWheel.h"
#include "GUI/SceneUI/Tools/VornicSceneUIMaterialController.h"
#include "GUI/SceneUI/Tools/VornicSceneUIMaterialPanel.h"
#include "GUI/SceneUI/Tools/VornicSceneUISlider.h"
#include "GUI/SceneUI/VornicSceneUIController.h"
#include "GUI/SceneUI/VornicSceneUIRoot.h"
#include "GUI/VornicHUD.h"
#include "Interaction/VornicEditMaterialMode.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Materials/MaterialInterface.h"
#include "Materials/VornicBasicMaterial.h"
#include "Materials/VornicMaterial.h"
#include "Materials/VornicMaterialUtils.h"
#include "Tools/VornicSceneCapture2D.h"

#include <gtest/gtest.h>

using namespace VornicPlayTests;

namespace
{
	using EType = EVornicMaterialType;

	// Wires a shell, panel, tool and colour picker by hand into a freshly played world for each
	// test. The tests act through the panel's events and through Pick, then read the result from
	// the panel, the tool or the material itself.
	class MaterialTool : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			if (!FSlateApplication::IsInitialized())
			{
				FSlateApplication::Create();
				// Remembers that this fixture made the application, so TearDown closes it only in
				// that case and leaves one made elsewhere running.
				bOwnSlate = true;
			}
			World = std::make_unique<FPlayWorld>();
			ASSERT_NE(World->LocalController, nullptr);
			AVornicHUD* Hud = World->LocalController->GetHUD<AVornicHUD>();
			ASSERT_NE(Hud, nullptr);
			Shell = NewObject<UVornicSceneUIController>(Hud);
			Shell->Hud = Hud;
			Shell->Root = CreateWidget<UVornicSceneUIRoot>(World->LocalController);
			ASSERT_NE(Shell->Root, nullptr);
			Panel = CreateWidget<UVornicSceneUIMaterialPanel>(World->LocalController, UVornicSceneUIMaterialPanel::StaticClass());
			// Tests look up sliders and rows by key without checking that they exist, so the
			// layout must be complete before the first lookup.
			ASSERT_TRUE(Panel->EnsureLayoutBuilt());
			Shell->Root->MaterialPanel = Panel;
			Tool = NewObject<UVornicSceneUIMaterialController>(Shell);
			Tool->Owner = Shell;
			Shell->MaterialController = Tool;
			Picker = NewObject<UVornicSceneUIColorPickerController>(Shell);
			Picker->Owner = Shell;
			Shell->ColorPickerController = Picker;
			// Binding comes after the panel is on the root and both controllers know their owner
			// and are known to the shell.
			Tool->BindRoot(Shell->Root);
			Picker->BindRoot(Shell->Root);
			// Moves world time past the 0.1 s edit interval, as tests expect their first slider
			// edit to go out at once.
			World->TickFor(0.2f);
		}
		void TearDown() override
		{
			// gtest runs TearDown even when an ASSERT ended SetUp early, so the tool may still be
			// null. It is shut down while its world exists.
			if (Tool)
			{
				Tool->Shutdown();
			}
			// The world goes before Slate, the reverse of SetUp, so widgets made for its
			// controller are not left behind a closed application.
			World.reset();
			if (bOwnSlate)
			{
				FSlateApplication::Shutdown();
			}
		}

		// The master's name is found from the type, picks the parent material and is recorded on
		// the result. The material is spawned but not selected, so a test can set colours on it
		// before Pick makes the panel read them.
		AVornicMaterial* MakeMaterial(EType Type)
		{
			UVornicData* Data = World->GameState->GetVornicData();
			bool bTranslucent = false;
			const FString Master = FVornicMaterialUtils::GetMaterialParent(Type, 1.f, false, bTranslucent, false);
			UVornicBasicMaterial* Basic = UVornicBasicMaterial::Create(Type, Data->GetUnrealMaterial(Master), World->GameState);
			Basic->ParentMaterialName = Master;
			AVornicMaterial* Material = World->GetWorld()->SpawnActor<AVornicMaterial>();
			Material->SetBasicMaterial(Basic, false);
			return Material;
		}
		// The material as the user picks it in the scene.
		void Pick(AVornicMaterial* Material) { Tool->HandleMaterialPicked(Material, TEXT("picked")); }
		// Gives -1 when the material has no such parameter. The tests expect positive values, so a
		// missing parameter fails the comparison instead of passing as zero.
		static float Scalar(const AVornicMaterial* Material, const TCHAR* Name)
		{
			float Value = -1.f;
			return Material->BasicMaterial->GetScalarParameterValue(FMaterialParameterInfo(Name), Value) ? Value : -1.f;
		}
		bool SliderShown(const TCHAR* Key) const { return Panel->SliderRowsByKey[Key]->GetVisibility() != ESlateVisibility::Collapsed; }
		float SliderValue(const TCHAR* Key) const { return Panel->SlidersByKey[Key]->Value; }
		// Collects the sliders that are not collapsed. The names are sorted so the order of the
		// map does not matter, which means expected lists must be alphabetical too.
		TArray<FString> ShownSliders() const
		{
			TArray<FString> Out;
			for (const TPair<FName, UWidget*>& Row : Panel->SliderRowsByKey)
			{
				if (Row.Value->GetVisibility() != ESlateVisibility::Collapsed)
				{
					// Drops the nine characters of "Material.", so "Material.IOR" becomes "IOR". A
					// key with another prefix would be cut wrongly.
					Out.Add(Row.Key.ToString().RightChop(9));
				}
			}
			Out.Sort();
			return Out;
		}

		bool bOwnSlate = false;
		std::unique_ptr<FPlayWorld> World;
		UVornicSceneUIController* Shell = nullptr;
		UVornicSceneUIMaterialPanel* Panel = nullptr;
		UVornicSceneUIMaterialController* Tool = nullptr;
		UVornicSceneUIColorPickerController* Picker = nullptr;
	};
}

TEST_F(MaterialTool, MaterialModeBindsThePickerAndLeavesToTheModeFromBefore)
{
	World->MakeMainDocument();
	AVornicDesktopCharacter* Walker = World->GetWorld()->SpawnActor<AVornicDesktopCharacter>();
	ASSERT_NE(Walker, nullptr);
	Walker->GetRootComponent()->SetMobility(EComponentMobility::Movable);
	World->LocalController->Possess(Walker);
	World->TickFor(0.1f);
	IVornicCharacterInterface* Character = Shell->GetCharacter();
	ASSERT_NE(Character, nullptr);
	// Set before entering, because entering is what records the mode to return to.
	Character->SetInteractionMode(EInteractionMode::Measurement);
	Tool->EnterMaterialMode();
	ASSERT_TRUE(Tool->bInMaterialMode);
	EXPECT_EQ(Character->GetInteractionModeType(), EInteractionMode::EditMaterial);
	UVornicEditMaterialMode* Mode = Tool->EditMaterialMode.Get();
	ASSERT_NE(Mode, nullptr);
	uint8 Saved = 0;
	EXPECT_TRUE(Tool->GetModeBeforeMaterial(Saved));
	EXPECT_EQ(Saved, uint8(EInteractionMode::Measurement));

	// A pick through the mode's event selects the material and shows the editor.
	AVornicMaterial* Plastic = MakeMaterial(EType::eVornicPlastic);
	Mode->OnMaterialPicked.Broadcast(Plastic, TEXT("Plastic"));
	EXPECT_EQ(Tool->SelectedMaterial.Get(), Plastic);
	EXPECT_TRUE(Panel->bHasSelection);
	// A second entry must not record EditMaterial as the mode from before. If it did, the exit
	// below could not lead back to Measurement.
	Tool->EnterMaterialMode();
	EXPECT_EQ(Tool->EditMaterialMode.Get(), Mode) << "entering twice changes nothing";

	Tool->ExitMaterialMode();
	EXPECT_FALSE(Tool->bInMaterialMode);
	EXPECT_EQ(Character->GetInteractionModeType(), EInteractionMode::Measurement);
	// The tool has let go of the mode's event, so a pick made through it after leaving no longer
	// changes the selection.
	EXPECT_FALSE(Mode->OnMaterialPicked.IsBound());
	EXPECT_EQ(Tool->SelectedMaterial.Get(), Plastic) << "the selection stays for the next visit";

	// Entering while already editing materials leaves to the default mode, not back to editing.
	Character->SetInteractionMode(EInteractionMode::EditMaterial);
	Tool->EnterMaterialMode();
	// With EditMaterial already on at entry there is no useful mode to save, so 0 is kept. Saving
	// the current mode would make the exit lead straight back into editing.
	EXPECT_EQ(Tool->PreviousInteractionMode, 0);
	Tool->ExitMaterialMode();
	EXPECT_NE(Character->GetInteractionModeType(), EInteractionMode::EditMaterial);
}

TEST_F(MaterialTool, EachTypeShowsItsTabSubTabsSlotsAndSliders)
{
	// Each row gives the tab, whether the metal sub-tabs show, the metal sub-tab, the number of
	// colour slots and the visible sliders, in alphabetical order to match ShownSliders.
	const struct
	{
		EType Type;
		int32 Tab;
		bool bMetalRow;
		int32 MetalSub;
		int32 Slots;
		TArray<FString> Sliders;
	} Cases[] = {
		{EType::eVornicGlass, 2, false, 0, 1, {TEXT("IOR"), TEXT("Roughness")}},
		{EType::eVornicPlastic, 0, false, 0, 1, {TEXT("Alpha"), TEXT("Emission"), TEXT("Reflection"), TEXT("Roughness")}},
		{EType::eVornicMetallicPaint, 1, true, 1, 2, {TEXT("Alpha"), TEXT("FlakesCoverage"), TEXT("FlakesScale")}},
		{EType::eVornicShinyMetal, 1, false, 0, 1, {TEXT("Alpha"), TEXT("Roughness")}},
		{EType::eVornicEmitter, 3, false, 0, 1, {TEXT("Strength")}},
		{EType::eVornicWater, 4, false, 0, 1, {TEXT("Roughness"), TEXT("Turbidity"), TEXT("WaterDepth"), TEXT("WaveSize"), TEXT("WaveSpeed")}},
		{EType::eVornicOpenWater, 4, false, 0, 1, {TEXT("Roughness"), TEXT("Turbidity"), TEXT("WaterDepth"), TEXT("WaveSize"), TEXT("WaveSpeed")}},
	};
	// All cases share one panel, so each pick must also clear what the last one showed. Shiny
	// Metal after Metallic Paint, for example, has to hide the sub-tab row, go back to sub-tab 0
	// and drop from two slots to one.
	for (const auto& Case : Cases)
	{
		Pick(MakeMaterial(Case.Type));
		const int32 Type = int32(Case.Type);
		EXPECT_EQ(Panel->ActiveTab, Case.Tab) << Type;
		EXPECT_EQ(Panel->MetalSubTabRow->GetVisibility() != ESlateVisibility::Collapsed, Case.bMetalRow) << Type;
		EXPECT_EQ(Panel->MetalSubTab, Case.MetalSub) << Type;
		EXPECT_EQ(Panel->ColorSlotCount, Case.Slots) << Type;
		EXPECT_EQ(Panel->WaterSubTab, Case.Type == EType::eVornicOpenWater ? 1 : 0) << Type;
		EXPECT_EQ(ShownSliders(), Case.Sliders) << Type;
	}

	// Every type lands on its tab: the glasses on Glass, the metals on Metal, the emitter on Emitter,
	// the waters on Water and every other type (Default, Light Bake and Video included) on Plastic;
	// only Metal and Metallic Paint show the metal sub-tabs.
	static const int32 TabOfType[] = {0, 2, 2, 0, 1, 1, 1, 0, 0, 0, 0, 3, 4, 4, 0, 0};
	// The table is indexed by the enum's number, so a type added or moved in the enum needs the
	// same change here. Numbers 4 and 6 are the two types with metal sub-tabs.
	for (int32 Type = 0; Type < int32(UE_ARRAY_COUNT(TabOfType)); ++Type)
	{
		// Neighbouring types often share a tab, as 7 to 10 do. Resetting to -1 makes a pick that
		// leaves the tab untouched fail instead of passing on the last type's value.
		Panel->ActiveTab = -1;
		Pick(MakeMaterial(EType(Type)));
		EXPECT_EQ(Panel->ActiveTab, TabOfType[Type]) << Type;
		EXPECT_EQ(Panel->MetalSubTabRow->GetVisibility() != ESlateVisibility::Collapsed, Type == 4 || Type == 6) << Type;
	}

	// The Metal tab on a Shiny Metal only refreshes; on a Default material it makes Metal.
	AVornicMaterial* Shiny = MakeMaterial(EType::eVornicShinyMetal);
	Pick(Shiny);
	Panel->OnMaterialTab.Broadcast(1);
	EXPECT_EQ(Shiny->GetMaterialType_Internal(), EType::eVornicShinyMetal);
	AVornicMaterial* Default = MakeMaterial(EType::eVornicDefault);
	Pick(Default);
	EXPECT_EQ(Panel->ActiveTab, 0);
	Panel->OnMaterialTab.Broadcast(1);
	EXPECT_EQ(Default->GetMaterialType_Internal(), EType::eVornicMetal);
	EXPECT_EQ(Panel->ActiveTab, 1);
	// The same actor stays selected from here on, so each click changes the type left by the one
	// before: Metal, Metallic Paint, Plastic, then the water types.
	Panel->OnMaterialMetalSubTab.Broadcast(1);
	EXPECT_EQ(Default->GetMaterialType_Internal(), EType::eVornicMetallicPaint);
	Panel->OnMaterialTab.Broadcast(7);
	EXPECT_EQ(Default->GetMaterialType_Internal(), EType::eVornicPlastic) << "a tab outside 1..4 is Plastic";
	Panel->OnMaterialTab.Broadcast(4);
	// The water sub-tab refines the tab chosen just before it: sub-tab 1 makes the material Open
	// Water.
	Panel->OnMaterialWaterSubTab.Broadcast(1);
	EXPECT_EQ(Default->GetMaterialType_Internal(), EType::eVornicOpenWater);
	EXPECT_EQ(Panel->WaterSubTab, 1);
}

TEST_F(MaterialTool, SliderEditsReachTheMaterialAtMostEveryTenthOfASecondAndReadBack)
{
	AVornicMaterial* Plastic = MakeMaterial(EType::eVornicPlastic);
	Pick(Plastic);
	Panel->SlidersByKey[TEXT("Material.Reflection")]->SetValue(60.f, true);
	float Specular = 0.f;
	ASSERT_TRUE(FVornicMaterialUtils::GetSpecular(Plastic->BasicMaterial, Specular));
	EXPECT_NEAR(Specular, 0.6f, 1e-6f) << "the first edit goes out at once";
	EXPECT_NEAR(SliderValue(TEXT("Material.Reflection")), 60.f, 1e-4f) << "shown back through the edited event";

	// Quick edits of one key: the newest waits for the interval; another key is not held by it.
	World->Tick(0.02f);
	// Only 0.02 s have passed since 60 was sent, so 20 is held back and then replaced by 30. It
	// never reaches the material.
	Panel->SlidersByKey[TEXT("Material.Reflection")]->SetValue(20.f, true);
	Panel->SlidersByKey[TEXT("Material.Reflection")]->SetValue(30.f, true);
	// The interval is kept per key, so roughness goes out at once as 40 / 100 = 0.4 while the
	// reflection still reads 0.6.
	Panel->SlidersByKey[TEXT("Material.Roughness")]->SetValue(40.f, true);
	ASSERT_TRUE(FVornicMaterialUtils::GetSpecular(Plastic->BasicMaterial, Specular));
	EXPECT_NEAR(Specular, 0.6f, 1e-6f);
	float Roughness = 0.f;
	ASSERT_TRUE(FVornicMaterialUtils::GetRoughness(Plastic->BasicMaterial, Roughness));
	EXPECT_NEAR(Roughness, 0.4f, 1e-6f);
	// Brings the time since the first edit to 0.17 s, past the 0.1 s interval, so the waiting 30
	// is sent.
	World->TickFor(0.15f);
	ASSERT_TRUE(FVornicMaterialUtils::GetSpecular(Plastic->BasicMaterial, Specular));
	EXPECT_NEAR(Specular, 0.3f, 1e-6f) << "the newest waiting edit arrived";

	// Water depth 25 is stored as 250 and shows 25 again.
	AVornicMaterial* Water = MakeMaterial(EType::eVornicWater);
	Pick(Water);
	// Lets earlier intervals run out, so the depth edit is sent at once and can be checked without
	// another tick.
	World->TickFor(0.2f);
	Panel->SlidersByKey[TEXT("Material.WaterDepth")]->SetValue(25.f, true);
	EXPECT_NEAR(Scalar(Water, TEXT("WaterDepth")), 250.f, 1e-3f);
	// Reads the panel again from the material, so the 25 below comes from the stored 250 divided
	// by ten and not from the value just set on the slider.
	Tool->RefreshMaterialPanel();
	EXPECT_NEAR(SliderValue(TEXT("Material.WaterDepth")), 25.f, 1e-3f);
	// Without a selection nothing is sent.
	Tool->SelectedMaterial.Reset();
	Panel->SlidersByKey[TEXT("Material.WaterDepth")]->SetValue(90.f, true);
	// Waits longer than the interval, so an edit that was only delayed would show up as 900
	// instead of 250.
	World->TickFor(0.2f);
	EXPECT_NEAR(Scalar(Water, TEXT("WaterDepth")), 250.f, 1e-3f);
}

TEST_F(MaterialTool, TheWheelEditsTheActiveColourSlotAndFollowsIt)
{
	// No selection: a drag changes nothing.
	Panel->OnMaterialColor.Broadcast(TEXT("Material.Color"), FLinearColor::Red);
	AVornicMaterial* Paint = MakeMaterial(EType::eVornicMetallicPaint);
	Paint->BasicMaterial->SetVectorParameterValue(TEXT("FlakesColor"), FLinearColor(0.f, 0.f, 1.f, 1.f));
	// Pure green has hue 120 and pure blue hue 240, so the wheel's hue alone tells which slot it
	// is showing. Both colours are set before the pick, when the panel reads them.
	FVornicMaterialUtils::SetBaseColor(Paint->BasicMaterial, FLinearColor(0.f, 1.f, 0.f, 1.f));
	Pick(Paint);
	EXPECT_NEAR(Panel->ColorWheel->Hue, 120.f, 1e-3f) << "the wheel shows the base colour";
	Panel->ClickColorSlot(1);
	EXPECT_NEAR(Panel->ColorWheel->Hue, 240.f, 1e-3f) << "slot 1 shows the flakes colour";

	// The event's key is the same for either slot; the active slot decides where the colour goes.
	// Here that is the flakes colour, and the green base must stay as it was.
	Panel->OnMaterialColor.Broadcast(TEXT("Material.Color"), FLinearColor(1.f, 0.5f, 0.f, 1.f));
	FLinearColor Flakes;
	ASSERT_TRUE(Paint->BasicMaterial->GetVectorParameterValue(FMaterialParameterInfo(TEXT("FlakesColor")), Flakes));
	EXPECT_EQ(Flakes, FLinearColor(1.f, 0.5f, 0.f, 1.f));
	EXPECT_EQ(FVornicMaterialUtils::GetBaseColor(Paint->BasicMaterial), FLinearColor(0.f, 1.f, 0.f, 1.f));

	// A plain type has one slot: the base colour.
	AVornicMaterial* Plastic = MakeMaterial(EType::eVornicPlastic);
	Pick(Plastic);
	// Slot 1 was active on the paint. Plastic has one slot, so the pick must go back to 0 or the
	// next drag would aim at a slot this type does not have.
	EXPECT_EQ(Panel->ActiveColorSlot, 0);
	World->TickFor(0.2f);
	Panel->OnMaterialColor.Broadcast(TEXT("Material.Color"), FLinearColor(0.25f, 0.f, 0.f, 1.f));
	EXPECT_EQ(FVornicMaterialUtils::GetBaseColor(Plastic->BasicMaterial), FLinearColor(0.25f, 0.f, 0.f, 1.f));
}

TEST_F(MaterialTool, CapturedSwatchesApplyDeleteAndUndoInOrder)
{
	// The two materials differ in both type and colour, so the checks can tell whether applying
	// and undoing carry over the whole material or just its colour.
	AVornicMaterial* Red = MakeMaterial(EType::eVornicPlastic);
	FVornicMaterialUtils::SetBaseColor(Red->BasicMaterial, FLinearColor(1.f, 0.f, 0.f, 1.f));
	AVornicMaterial* Blue = MakeMaterial(EType::eVornicGlass);
	FVornicMaterialUtils::SetBaseColor(Blue->BasicMaterial, FLinearColor(0.f, 0.f, 1.f, 1.f));

	// Apply with nothing captured only selects.
	Panel->ToggleCapturedTool(TEXT("Apply"));
	EXPECT_FALSE(Panel->ContentBox->GetIsEnabled()) << "the editor is dimmed while a tool is armed";
	Pick(Blue);
	EXPECT_EQ(Blue->GetMaterialType_Internal(), EType::eVornicGlass);
	// Nothing was applied, so nothing may be recorded. A stray entry here would upset the undo
	// steps counted further down.
	EXPECT_TRUE(Tool->MaterialUndoStack.IsEmpty());

	// Arming Pick takes the place of the armed Apply; the next pick in the scene captures the
	// material instead of changing it.
	Panel->ToggleCapturedTool(TEXT("Pick"));
	Pick(Red);
	ASSERT_EQ(Tool->CapturedMaterials.Num(), 1);
	EXPECT_EQ(Tool->SelectedMaterial.Get(), Red) << "a capture also selects";
	ASSERT_EQ(Panel->CapturedSwatches.Num(), 1);
	EXPECT_EQ(Panel->CapturedSwatches[0].Color, FLinearColor(1.f, 0.f, 0.f, 1.f));

	Panel->ToggleCapturedTool(TEXT("Apply"));
	Pick(Blue);
	EXPECT_EQ(Blue->GetMaterialType_Internal(), EType::eVornicPlastic);
	EXPECT_EQ(FVornicMaterialUtils::GetBaseColor(Blue->BasicMaterial), FLinearColor(1.f, 0.f, 0.f, 1.f));
	// Takes back the newest entry, the apply. The entry for the capture stays beneath it and is
	// used by the second of the two undos below.
	Tool->HandleRestoreClicked();
	EXPECT_EQ(Blue->GetMaterialType_Internal(), EType::eVornicGlass) << "undo puts the original back";
	EXPECT_EQ(FVornicMaterialUtils::GetBaseColor(Blue->BasicMaterial), FLinearColor(0.f, 0.f, 1.f, 1.f));

	// Delete the only swatch, then undo twice: the swatch returns, then its capture is taken back.
	Panel->ToggleCapturedTool(TEXT("Delete"));
	Panel->ClickCapturedTile(0);
	EXPECT_TRUE(Tool->CapturedMaterials.IsEmpty());
	// The index rests at 0 even when the list is empty, so it cannot be used to index the list
	// without checking its size.
	EXPECT_EQ(Tool->SelectedCapturedIndex, 0);
	EXPECT_TRUE(Panel->CapturedSwatches.IsEmpty());
	// There is no tile 3, so the click is ignored and records nothing. Otherwise the next undo
	// would not bring the deleted swatch back.
	Panel->ClickCapturedTile(3);
	Tool->HandleRestoreClicked();
	EXPECT_EQ(Tool->CapturedMaterials.Num(), 1);
	Tool->HandleRestoreClicked();
	EXPECT_TRUE(Tool->CapturedMaterials.IsEmpty());
	EXPECT_TRUE(Tool->MaterialUndoStack.IsEmpty());
	// The stack is empty by now, and one more undo has to return without doing anything.
	Tool->HandleRestoreClicked();

	// A delete undone past the end appends; an added copy that is there twice goes twice.
	UVornicBasicMaterial* A = FVornicMaterialUtils::DuplicateMaterial(Red->BasicMaterial, Tool);
	UVornicBasicMaterial* B = FVornicMaterialUtils::DuplicateMaterial(Blue->BasicMaterial, Tool);
	Tool->CapturedMaterials = {A, B};
	FVornicSceneUIMaterialUndoEntry Deleted;
	Deleted.Type = EVornicSceneUIMaterialUndoType::CaptureDeleted;
	Deleted.Captured = A;
	// The list holds two copies, so 9 lies past its end. The copy goes to the end at index 2,
	// which also becomes the selected index.
	Deleted.Index = 9;
	Tool->PushMaterialUndo(MoveTemp(Deleted));
	Tool->HandleRestoreClicked();
	EXPECT_EQ(Tool->CapturedMaterials, (TArray<UVornicBasicMaterial*>{A, B, A}));
	EXPECT_EQ(Tool->SelectedCapturedIndex, 2);
	FVornicSceneUIMaterialUndoEntry Added;
	Added.Type = EVornicSceneUIMaterialUndoType::CaptureAdded;
	Added.Captured = A;
	Tool->PushMaterialUndo(MoveTemp(Added));
	Tool->HandleRestoreClicked();
	// Undoing an added capture removes it by identity and not by position, so both A entries go.
	// The selected index 2 no longer exists and falls back to 0.
	EXPECT_EQ(Tool->CapturedMaterials, TArray<UVornicBasicMaterial*>{B});
	EXPECT_EQ(Tool->SelectedCapturedIndex, 0);

	// The stack keeps the newest 32.
	for (int32 Index = 0; Index < 33; ++Index)
	{
		FVornicSceneUIMaterialUndoEntry Entry;
		Entry.Type = EVornicSceneUIMaterialUndoType::CaptureDeleted;
		Entry.Index = Index;
		// These entries carry no captured material; they are never undone and use Index only as a
		// mark. Pushing 0 to 32 makes 33 entries, so the oldest, 0, drops out and 1 to 32 remain.
		Tool->PushMaterialUndo(MoveTemp(Entry));
	}
	ASSERT_EQ(Tool->MaterialUndoStack.Num(), 32);
	EXPECT_EQ(Tool->MaterialUndoStack[0].Index, 1);
	EXPECT_EQ(Tool->MaterialUndoStack.Last().Index, 32);

	// Leaving the tool disarms it and lights the editor again.
	Tool->ResetCapturedTool();
	EXPECT_TRUE(Panel->CapturedTool.IsNone());
	EXPECT_TRUE(Panel->ContentBox->GetIsEnabled());
}

TEST_F(MaterialTool, PreviewsRenderOneAtATimeAndOneThatNeverReportsIsDropped)
{
	UVornicViewerSceneManager* Scenes = World->GameState->GetSceneManager();
	ASSERT_NE(Scenes, nullptr);
	AVornicMaterial* Red = MakeMaterial(EType::eVornicPlastic);
	AVornicMaterial* Blue = MakeMaterial(EType::eVornicGlass);
	Panel->ToggleCapturedTool(TEXT("Pick"));

	// No capture actor: the render cannot start, the copy keeps its colour swatch.
	Pick(Red);
	// A render that cannot start must leave the queue at once. If it stayed in front, no later
	// preview would get its turn.
	EXPECT_FALSE(Tool->bCapturePreviewBusy);
	EXPECT_TRUE(Tool->PendingCapturePreviews.IsEmpty());
	EXPECT_EQ(Panel->CapturedSwatches[0].Preview, nullptr);

	Scenes->SetupSceneManager();
	AVornicSceneCapture2D* Capture = Scenes->GetSceneCapture();
	ASSERT_NE(Capture, nullptr);
	World->TickFor(0.3f);
	Pick(Red);
	Pick(Blue);
	EXPECT_TRUE(Tool->bCapturePreviewBusy);
	// The entry being rendered stays at the front until it is done, so two entries mean one
	// running and one waiting.
	ASSERT_EQ(Tool->PendingCapturePreviews.Num(), 2);
	// Index 0 is the capture made before there was a capture actor, so the two new ones are at 1
	// and 2.
	UVornicBasicMaterial* First = Tool->CapturedMaterials[1];
	UVornicBasicMaterial* Second = Tool->CapturedMaterials[2];
	EXPECT_EQ(Tool->PendingCapturePreviews[0], First);
	// The texture is set when the render starts, not when it ends, so a texture alone does not
	// mean that the preview is ready.
	EXPECT_NE(First->PreviewTexture, nullptr) << "the first render started";
	EXPECT_EQ(Second->PreviewTexture, nullptr) << "the second waits its turn";
	World->TickFor(1.f);
	EXPECT_FALSE(Tool->bCapturePreviewBusy);
	EXPECT_TRUE(Tool->PendingCapturePreviews.IsEmpty());
	EXPECT_NE(Second->PreviewTexture, nullptr);
	ASSERT_EQ(Panel->CapturedSwatches.Num(), 3);
	// The finished preview has to land on the swatch with the same index as its material, although
	// the renders ended one after the other.
	EXPECT_EQ(Panel->CapturedSwatches[2].Preview, Second->PreviewTexture);

	// The capture actor goes away during a render: after 5 s that render is given up.
	Pick(Blue);
	ASSERT_TRUE(Tool->bCapturePreviewBusy);
	// With the actor gone no report arrives for the running render, so only the time limit can
	// free the queue.
	Capture->Destroy();
	World->TickFor(4.f);
	EXPECT_TRUE(Tool->bCapturePreviewBusy);
	// 4 + 1.2 = 5.2 s is just past the 5 s limit, while the check at 4 s shows that the render is
	// not dropped too early.
	World->TickFor(1.2f);
	EXPECT_FALSE(Tool->bCapturePreviewBusy);
	EXPECT_TRUE(Tool->PendingCapturePreviews.IsEmpty());
	// Giving up also unbinds the handler, so a late report cannot be mistaken for that of a later
	// render.
	EXPECT_FALSE(Scenes->OnMaterialPreviewReady.IsBound());
}
