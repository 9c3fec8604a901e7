// A node's dynamic menu built from its menu JSON: rows and items, ids that differ only in case,
// icons that would leave the resources folder, nesting caps, styles and colours, the open-row
// stack and the click rules (events on the node, navigation by id).
#include "InteractionTestWorld.h"
#include "../Play/PanelPointerHit.h"

#include "Components/Button.h"
#include "Components/VerticalBox.h"
#include "Components/WidgetComponent.h"
#include "Components/WidgetInteractionComponent.h"
#include "Characters/VornicCharacterInterface.h"
#include "Layout/WidgetPath.h"
#include "Framework/Application/SlateApplication.h"
#include "GUI/DynamicMenu/VornicDynamicMenuGUIActor.h"
#include "GUI/DynamicMenu/VornicDynamicMenuWidgets.h"
#include "SceneNodes/VornicTransformNode.h"

#include <gtest/gtest.h>

namespace
{
	class DynamicMenuTest : public VornicInteractionTests::FDesktopInteractionTest
	{
	protected:
		void SetUp() override
		{
			FSlateApplication::Create();
			FDesktopInteractionTest::SetUp();
			Node = Play->GetWorld()->SpawnActor<AVornicTransformNode>();
			ASSERT_NE(Node, nullptr);
			ClickHandle = Node->OnDynamicMenuItemClicked.AddLambda(
				[this](AVornicTransformNode* Clicked, const FString& Id, AVornicController* User) { Clicks.Add(Clicked == Node && User == Player ? Id : TEXT("?")); });
		}
		void TearDown() override
		{
			FDesktopInteractionTest::TearDown();
			FSlateApplication::Shutdown();
		}

		// The node's menu, built from the JSON.
		AVornicDynamicMenuGUIActor* Menu(const FString& Json)
		{
			Node->SetNodeAttributeInCategory(TEXT("DynamicMenu"), TEXT("MenuData"), Json);
			Node->ShowDynamicMenu();
			return Node->GetDynamicMenuGUIActor();
		}

		// Items of the open rows, row by row ("a b|c").
		static FString Open(AVornicDynamicMenuGUIActor* Actor)
		{
			FString Out;
			UVornicDynamicMenuWidget* Widget = Actor->GetDynamicMenuWidget();
			for (int32 i = 0; Widget && i < Widget->GetNumberOfLogicalRows(); ++i)
			{
				Out += i > 0 ? TEXT("|") : TEXT("");
				UVornicDynamicMenuRow* Row = Widget->GetRowAtLogicalIndex(i);
				for (int32 j = 0; j < Row->DynamicMenuItems.Num(); ++j)
				{
					Out += (j > 0 ? TEXT(" ") : TEXT("")) + Row->DynamicMenuItems[j]->ItemData.Id;
				}
			}
			return Out;
		}

		AVornicTransformNode* Node = nullptr;
		TArray<FString> Clicks;
		FDelegateHandle ClickHandle;
	};

	// A nested menu JSON of Depth levels, one item per level.
	FString DynamicMenuNested(int32 Depth)
	{
		FString Json = TEXT("{\"id\":\"leaf\"}");
		for (int32 i = Depth - 1; i >= 0; --i)
		{
			Json = FString::Printf(TEXT("{\"id\":\"l%d\",\"children\":[%s]}"), i, *Json);
		}
		return FString::Printf(TEXT("{\"children\":[%s]}"), *Json);
	}
}

TEST_F(DynamicMenuTest, BuildsRowsOpensALoneItemsRowAndFilesIdsIgnoringCase)
{
	AVornicDynamicMenuGUIActor* Actor = Menu(TEXT(R"JSON({"children":[{"id":"top","children":[{"id":"Door"},{"id":"door","name":"later"},{"name":"no id"}]}]})JSON"));
	ASSERT_NE(Actor, nullptr);
	ASSERT_NE(Actor->GetDynamicMenuWidget(), nullptr);
	EXPECT_TRUE(Actor->IsDynamicMenuShown());
	// One root button with children: its row is open at once.
	EXPECT_EQ(Open(Actor), TEXT("top|Door door "));
	// The later of two ids equal but for case wins; an empty id is never found.
	UVornicDynamicMenuItem* Found = Actor->FindItemByID(TEXT("DOOR"));
	ASSERT_NE(Found, nullptr);
	EXPECT_EQ(Found->ItemData.Name, TEXT("later"));
	EXPECT_EQ(Actor->FindItemByID(FString()), nullptr);
	// Default outline colours from the theme colour.
	EXPECT_EQ(Found->Button->WidgetStyle.Normal.OutlineSettings.Color.GetSpecifiedColor(), VornicDynamicMenu::MainColor());

	// Menus that are no menu build nothing.
	for (const TCHAR* Bad : {TEXT(""), TEXT("[]"), TEXT("{\"children\":[]}"), TEXT("{\"children\":"), TEXT("{\"children\":[1,\"x\"]}")})
	{
		AVornicTransformNode* Other = Play->GetWorld()->SpawnActor<AVornicTransformNode>();
		Other->SetNodeAttributeInCategory(TEXT("DynamicMenu"), TEXT("MenuData"), Bad);
		Other->ShowDynamicMenu();
		ASSERT_NE(Other->GetDynamicMenuGUIActor(), nullptr);
		EXPECT_EQ(Other->GetDynamicMenuGUIActor()->GetNumItems(), 0) << TCHAR_TO_UTF8(Bad);
	}
}

TEST_F(DynamicMenuTest, NestingIsCappedAndIconsStayInTheResourcesFolder)
{
	// Ten thousand levels: the reader refuses the text, nothing is built.
	AVornicTransformNode* Deep = Play->GetWorld()->SpawnActor<AVornicTransformNode>();
	Deep->SetNodeAttributeInCategory(TEXT("DynamicMenu"), TEXT("MenuData"), DynamicMenuNested(10000));
	Deep->ShowDynamicMenu();
	ASSERT_NE(Deep->GetDynamicMenuGUIActor(), nullptr);
	EXPECT_EQ(Deep->GetDynamicMenuGUIActor()->GetNumItems(), 0);

	// Forty levels: rows are built sixteen deep.
	AVornicDynamicMenuGUIActor* Actor = Menu(DynamicMenuNested(40));
	ASSERT_NE(Actor, nullptr);
	EXPECT_EQ(Actor->GetNumItems(), VornicDynamicMenu::MaxRowDepth);
	EXPECT_NE(Actor->FindItemByID(FString::Printf(TEXT("l%d"), VornicDynamicMenu::MaxRowDepth - 1)), nullptr);
	EXPECT_EQ(Actor->FindItemByID(FString::Printf(TEXT("l%d"), VornicDynamicMenu::MaxRowDepth)), nullptr);

	// Icon names that leave the resources folder load nothing and keep the designer's image.
	AVornicTransformNode* Icons = Play->GetWorld()->SpawnActor<AVornicTransformNode>();
	Icons->SetNodeAttributeInCategory(TEXT("DynamicMenu"), TEXT("MenuData"),
		TEXT(R"JSON({"children":[{"id":"a","style":{"icon":"../../etc/passwd"}},{"id":"b","style":{"icon":"/etc/hosts"}}]})JSON"));
	Icons->ShowDynamicMenu();
	AVornicDynamicMenuGUIActor* IconMenu = Icons->GetDynamicMenuGUIActor();
	ASSERT_NE(IconMenu, nullptr);
	for (const TCHAR* Id : {TEXT("a"), TEXT("b")})
	{
		UVornicDynamicMenuItem* Item = IconMenu->FindItemByID(Id);
		ASSERT_NE(Item, nullptr);
		EXPECT_EQ(Item->Texture2D, nullptr);
		EXPECT_FALSE(Item->OnIconLoaded.IsBound());
	}
}

TEST_F(DynamicMenuTest, StylesColoursAndActionsAreReadAsWritten)
{
	AVornicDynamicMenuGUIActor* Actor = Menu(TEXT(R"JSON({"children":[ {"id":"sq","style":{"border":"ROUND-SQUARE","border-color":"FF000080","background-color":"#00FF00"}}, {"id":"hex","style":{"border":"hexagon","background-color":"ab","icon-tint-color":""}}, {"id":"seq","action":{"type":"sequence","data":{"guid":"not-a-guid"}}}, {"id":"scr","action":{"type":"Script","script":"print(1)"}}, {"id":"odd","style":"flat","action":{"type":"SceneState","data":7}}]})JSON"));
	ASSERT_NE(Actor, nullptr);
	UVornicDynamicMenuItem* Square = Actor->FindItemByID(TEXT("sq"));
	ASSERT_NE(Square, nullptr);
	EXPECT_EQ(Square->ItemData.BorderStyle, TEXT("ROUND-SQUARE"));
	const FButtonStyle& Style = Square->Button->WidgetStyle;
	EXPECT_EQ(Style.Normal.OutlineSettings.RoundingType, ESlateBrushRoundingType::FixedRadius);
	EXPECT_EQ(Style.Normal.OutlineSettings.CornerRadii, FVector4(40.0, 40.0, 40.0, 40.0));
	// The state factors apply to alpha too, and values above 1 stay.
	const FLinearColor Hovered = Style.Hovered.OutlineSettings.Color.GetSpecifiedColor();
	EXPECT_FLOAT_EQ(Hovered.R, 1.5f);
	EXPECT_FLOAT_EQ(Hovered.G, 0.f);
	EXPECT_NEAR(Hovered.A, 1.5f * 128.f / 255.f, 1e-5);
	EXPECT_EQ(Square->ItemData.BackgroundColor, FLinearColor(0.f, 1.f, 0.f, 1.f));

	UVornicDynamicMenuItem* Hexagon = Actor->FindItemByID(TEXT("hex"));
	ASSERT_NE(Hexagon, nullptr);
	EXPECT_EQ(Hexagon->ItemData.BorderStyle, TEXT("Circle"));
	EXPECT_EQ(Hexagon->Button->WidgetStyle.Normal.OutlineSettings.RoundingType, ESlateBrushRoundingType::HalfHeightRadius);
	// A two-character colour is transparent black; an empty one leaves the default.
	EXPECT_EQ(Hexagon->ItemData.BackgroundColor, FLinearColor(0.f, 0.f, 0.f, 0.f));
	EXPECT_EQ(Hexagon->ItemData.IconTintColor, FLinearColor(1.f, 1.f, 1.f, 1.f));

	ASSERT_NE(Actor->FindItemByID(TEXT("seq")), nullptr);
	EXPECT_TRUE(Actor->FindItemByID(TEXT("seq"))->ActionData.IsValid());
	EXPECT_EQ(Actor->FindItemByID(TEXT("scr"))->ItemData.Script, TEXT("print(1)"));
	// Members of the wrong kind are ignored, and their clicks still navigate and raise the events.
	UVornicDynamicMenuItem* Odd = Actor->FindItemByID(TEXT("odd"));
	ASSERT_NE(Odd, nullptr);
	EXPECT_FALSE(Odd->ActionData.IsValid());
	Actor->OnItemClicked(Odd, Player);
	Actor->OnItemClicked(Actor->FindItemByID(TEXT("seq")), Player);
	EXPECT_EQ(Clicks, (TArray<FString>{TEXT("odd"), TEXT("seq")}));
}

TEST_F(DynamicMenuTest, ClicksRaiseTheNodesEventsAndNavigateTheOpenRows)
{
	int32 StaticClicks = 0;
	const FDelegateHandle Static = AVornicTransformNode::StaticDynamicMenuItemClicked.AddLambda(
		[&](AVornicTransformNode* Clicked, const FString&, AVornicController*) { StaticClicks += Clicked == Node ? 1 : 100; });
	AVornicDynamicMenuGUIActor* Actor = Menu(TEXT(R"JSON({"children":[ {"id":"a","children":[{"id":"a1","children":[{"id":"a11"}]},{"id":"a2"}]}, {"id":"b","children":[{"id":"b1"}]}, {"id":"c"}, {"name":"anonymous"}]})JSON"));
	ASSERT_NE(Actor, nullptr);
	EXPECT_EQ(Open(Actor), TEXT("a b c "));
	Actor->OnItemClicked(Actor->FindItemByID(TEXT("a")), Player);
	Actor->OnItemClicked(Actor->FindItemByID(TEXT("a1")), Player);
	EXPECT_EQ(Open(Actor), TEXT("a b c |a1 a2|a11"));
	// The rows stack bottom-up: spacer, then the deepest row first, the root row last.
	UVornicDynamicMenuWidget* Widget = Actor->GetDynamicMenuWidget();
	ASSERT_EQ(Widget->VerticalBox->GetChildrenCount(), 4);
	EXPECT_EQ(Widget->VerticalBox->GetChildAt(1), Widget->GetRowAtLogicalIndex(2));
	EXPECT_EQ(Widget->VerticalBox->GetChildAt(3), Widget->GetRowAtLogicalIndex(0));
	// A root item closes the deeper rows first, then opens its own.
	Actor->OnItemClicked(Actor->FindItemByID(TEXT("b")), Player);
	EXPECT_EQ(Open(Actor), TEXT("a b c |b1"));
	// An item without children closes the rows above its own.
	Actor->OnItemClicked(Actor->FindItemByID(TEXT("c")), Player);
	EXPECT_EQ(Open(Actor), TEXT("a b c "));
	// Without an id: the events run with an empty id, but nothing navigates.
	Actor->OnItemClicked(Actor->GetDynamicMenuWidget()->GetRowAtLogicalIndex(0)->DynamicMenuItems[3], Player);
	EXPECT_EQ(Clicks, (TArray<FString>{TEXT("a"), TEXT("a1"), TEXT("b"), TEXT("c"), TEXT("")}));
	EXPECT_EQ(StaticClicks, 5);
	// A menu whose node is gone runs nothing.
	Node->Destroy();
	Actor->OnItemClicked(Actor->FindItemByID(TEXT("a")), Player);
	EXPECT_EQ(Clicks.Num(), 5);
	AVornicTransformNode::StaticDynamicMenuItemClicked.Remove(Static);
}

TEST_F(DynamicMenuTest, HidingKeepsTheOpenRowsAndThePanelFacesTheViewer)
{
	AVornicDynamicMenuGUIActor* Actor = Menu(TEXT(R"JSON({"children":[{"id":"a","children":[{"id":"a1"}]},{"id":"b"}]})JSON"));
	ASSERT_NE(Actor, nullptr);
	Actor->OnItemClicked(Actor->FindItemByID(TEXT("a")), Player);
	Node->HideDynamicMenu();
	EXPECT_FALSE(Actor->IsDynamicMenuShown());
	EXPECT_FALSE(Actor->GetDynamicMenuWidgetComponent()->IsVisible());
	Node->ShowDynamicMenu();
	EXPECT_TRUE(Actor->GetDynamicMenuWidgetComponent()->IsVisible());
	EXPECT_EQ(Open(Actor), TEXT("a b|a1"));
	Play->Tick();
	FVector View;
	FRotator ViewRotation;
	Actor->GetOwningCharacter()->GetView(View, ViewRotation);
	const FVector Towards = (View - Actor->GetDynamicMenuWidgetComponent()->GetComponentLocation()).GetSafeNormal();
	EXPECT_GT(FVector::DotProduct(Actor->GetDynamicMenuWidgetComponent()->GetForwardVector(), Towards), 0.999);
}

TEST_F(DynamicMenuTest, APointerTakesTheMenuOnlyOverAButtonAndItsPressClicksThere)
{
	AVornicDynamicMenuGUIActor* Actor = Menu(TEXT(R"JSON({"children":[{"id":"a","children":[{"id":"a1"}]},{"id":"b"}]})JSON"));
	ASSERT_NE(Actor, nullptr);
	Play->Tick();
	FSlateApplication::Get().Tick(0.05f);
	UWidgetComponent* Panel = Actor->GetDynamicMenuWidgetComponent();
	FVector View;
	FRotator ViewRotation;
	Actor->GetOwningCharacter()->GetView(View, ViewRotation);
	// A point over the first item's button and one over the panel beside every button, found by tracing.
	UButton* First = Actor->FindItemByID(TEXT("a"))->Button;
	UButton* Second = Actor->FindItemByID(TEXT("b"))->Button;
	ASSERT_NE(First, nullptr);
	ASSERT_NE(Second, nullptr);
	TOptional<FHitResult> OnFirst;
	TOptional<FHitResult> OffButtons;
	for (double Y = 10.0; Y < 1080.0 && !(OnFirst && OffButtons); Y += 20.0)
	{
		for (double X = 10.0; X < 1920.0; X += 20.0)
		{
			const FHitResult Hit = VornicPlayTests::PanelPointerHit(Panel, FVector2D(X, Y), View);
			FWidgetPath Path;
			AVornicGUIActor::TraceWidgetPath(Hit, Panel, Path);
			if (!Actor->IsValidHitOnWidget(Path))
			{
				continue;
			}
			const bool bOnAnItem = Path.ContainsWidget(First->GetCachedWidget().Get()) || Path.ContainsWidget(Second->GetCachedWidget().Get());
			if (!bOnAnItem)
			{
				OffButtons.Emplace(Hit);
			}
			else if (!OnFirst && Path.ContainsWidget(First->GetCachedWidget().Get()))
			{
				OnFirst.Emplace(Hit);
			}
		}
	}
	ASSERT_TRUE(OnFirst.IsSet());
	ASSERT_TRUE(OffButtons.IsSet());

	// Beside the buttons nothing is taken and a press does nothing.
	constexpr int32 Hand = 0;
	EXPECT_FALSE(Actor->OnGUIHit(*OffButtons, Hand));
	Actor->OnPress(Hand);
	Actor->OnRelease(Hand);
	EXPECT_TRUE(Clicks.IsEmpty());

	// Over a button the press and release click the item: its events run and its row opens.
	UWidgetInteractionComponent* Pointer = Actor->GetOwningCharacter()->GetWidgetInteraction(Hand);
	ASSERT_NE(Pointer, nullptr);
	ASSERT_TRUE(Actor->OnGUIHit(*OnFirst, Hand));
	Pointer->SimulatePointerMovement();
	Actor->OnPress(Hand);
	Actor->OnRelease(Hand);
	EXPECT_EQ(Clicks, TArray<FString>{TEXT("a")});
	EXPECT_EQ(Open(Actor), TEXT("a b|a1"));
	Actor->EndGUIHit(Hand);
	Actor->OnPress(Hand);
	Actor->OnRelease(Hand);
	EXPECT_EQ(Clicks.Num(), 1) << "the pointer that left presses nothing";
}
