// The classic object list: items announce clicks, lists show their items, the options sheet
// slides out and leaves.
#include "../Play/PlayTestWorld.h"
#include "ClassicItemClickProbe.h"

#include "Blueprint/UserWidget.h"
#include "Characters/VornicController.h"
#include "Components/Button.h"
#include "Components/ScrollBox.h"
#include "Components/TextBlock.h"
#include "GUI/Classic/VornicClassicWidgets.h"
#include "Layout/Geometry.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace ClassicWidgetsTestLocal
{
	// Loads the widget class at the path and creates one for the player. A class that does not
	// load gives null without a load warning, so callers have to check the result before using it.
	template <typename T>
	T* Make(APlayerController* Player, const TCHAR* Path)
	{
		UClass* Class = LoadClass<T>(nullptr, Path, nullptr, LOAD_NoWarn);
		return Class ? CreateWidget<T>(Player, Class) : nullptr;
	}
	// The name is set after creation, so it has to be in place before NativeConstruct, after which
	// the test expects to read it in the text block.
	UVornicItem* Item(APlayerController* Player, const TCHAR* Name)
	{
		UVornicItem* Made = Make<UVornicItem>(Player, TEXT("/Game/VornicGUI/VornicItemUI.VornicItemUI_C"));
		if (Made)
		{
			Made->ItemName = Name;
		}
		return Made;
	}
	// Runs the sheet's animations past their end.
	void Finish(UUserWidget& Widget)
	{
		// Four steps of 0.25 s advance the animations by one second in all; a slide lasting longer
		// than that would need more steps.
		for (int32 Step = 0; Step < 4; ++Step)
		{
			Widget.TickFromSlate(FGeometry(), 0.25f);
		}
	}
}

TEST(ClassicWidgets, AnItemConstructedTwiceAnnouncesEachClickOnceAndAListKeepsItsOrder)
{
	using namespace ClassicWidgetsTestLocal;
	VornicPlayTests::FPlayWorld Play;
	UVornicItem* First = Item(Play.LocalController, TEXT("Lamp"));
	ASSERT_NE(First, nullptr) << "the item layout makes its widget";
	ASSERT_TRUE(First->ObjectButton && First->Text && First->ItemImage);
	UClassicItemClickProbe* Probe = NewObject<UClassicItemClickProbe>();
	First->OnObjectClicked.AddDynamic(Probe, &UClassicItemClickProbe::OnClicked);
	First->NativeConstruct();
	EXPECT_EQ(First->Text->GetText().ToString(), TEXT("Lamp"));
	// Destruct and construct again before a single click: a binding left over from the first
	// construct would make the probe's count differ from 1.
	First->NativeDestruct();
	First->NativeConstruct();
	First->ObjectButton->OnClicked.Broadcast();
	ASSERT_EQ(Probe->Clicked.Num(), 1);
	EXPECT_EQ(Probe->Clicked[0], First);
	First->NativeDestruct();
	// The button itself still broadcasts, so the count staying at 1 shows that the item no longer
	// listens to it.
	First->ObjectButton->OnClicked.Broadcast();
	EXPECT_EQ(Probe->Clicked.Num(), 1) << "a destructed item announces nothing";

	UVornicItemList* List = Make<UVornicItemList>(Play.LocalController, TEXT("/Game/VornicGUI/VornicListUI.VornicListUI_C"));
	ASSERT_NE(List, nullptr);
	ASSERT_TRUE(List->NameText && List->ObjectsElements);
	EXPECT_NE(List->ObjectElementClass.Get(), nullptr) << "the item layout's class";
	List->ListName = TEXT("Lights");
	// Name and items are filled in before NativeConstruct, which the checks below rely on to show
	// them. The children are then compared by pointer and index: Lamp, Sun, Moon.
	List->items = {First, Item(Play.LocalController, TEXT("Sun")), Item(Play.LocalController, TEXT("Moon"))};
	List->NativeConstruct();
	EXPECT_EQ(List->NameText->GetText().ToString(), TEXT("Lights"));
	ASSERT_EQ(List->ObjectsElements->GetChildrenCount(), 3);
	for (int32 i = 0; i < 3; ++i)
	{
		EXPECT_EQ(List->ObjectsElements->GetChildAt(i), List->items[i]);
	}
}

TEST(ClassicWidgets, TheOptionsSheetLeavesAfterItsSlideOutUnlessDestructedFirst)
{
	using namespace ClassicWidgetsTestLocal;
	VornicPlayTests::FPlayWorld Play;
	auto Sheet = [&]() {
		UVornicOptions* Made = Make<UVornicOptions>(Play.LocalController, TEXT("/Game/VornicGUI/VornicOptionsUI.VornicOptionsUI_C"));
		if (Made)
		{
			Made->AddToViewport(0); // constructs it
		}
		return Made;
	};
	UVornicOptions* Options = Sheet();
	ASSERT_NE(Options, nullptr);
	ASSERT_TRUE(Options->OkButton && Options->CancelButton && Options->ShowAllButton);
	ASSERT_TRUE(Options->AnimationForScroll && Options->ReverseAnimationForScroll);
	EXPECT_TRUE(Options->IsAnimationPlaying(Options->AnimationForScroll)) << "slides in when constructed";
	// The end of the slide-in must not remove the sheet; only the slide-out started by a button
	// does.
	Finish(*Options);
	EXPECT_TRUE(Options->IsInViewport());
	Options->OkButton->OnClicked.Broadcast();
	EXPECT_TRUE(Options->IsAnimationPlaying(Options->ReverseAnimationForScroll));
	Finish(*Options);
	EXPECT_FALSE(Options->IsInViewport()) << "a desktop sheet leaves at the end of its slide-out";

	// Destructed during the slide-out: the end calls nothing.
	UVornicOptions* Early = Sheet();
	ASSERT_NE(Early, nullptr);
	Early->CancelButton->OnClicked.Broadcast();
	// Called directly, this leaves the sheet in the viewport, so its still being there after the
	// ticks proves that the animation's end did not remove it.
	Early->NativeDestruct();
	Finish(*Early);
	EXPECT_TRUE(Early->IsInViewport());
	// Nothing else has taken this sheet down, so the test does it.
	Early->RemoveFromParent();
}
