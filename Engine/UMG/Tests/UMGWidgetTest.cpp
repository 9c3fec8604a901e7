// Widget objects: the panel rules of a tree, a user widget in the viewport at two sizes (geometry,
// wrapping, hit-testing, clicks), scrolling and switching, and a widget hung in the world that a
// widget pointer clicks.
#include "Blueprint/UserWidget.h"
#include "Blueprint/WidgetTree.h"
#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/CanvasPanel.h"
#include "Components/EditableTextBox.h"
#include "Components/Image.h"
#include "Components/ScrollBox.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Components/WidgetComponent.h"
#include "Components/WidgetInteractionComponent.h"
#include "Components/WidgetSwitcher.h"
#include "Engine/Engine.h"
#include "Engine/GameInstance.h"
#include "Engine/GameViewportClient.h"
#include "Engine/World.h"
#include "Framework/Application/SlateApplication.h"
#include "GameFramework/Actor.h"
#include "Input/HittestGrid.h"
#include "Slate/SObjectWidget.h"
#include "Tests/EngineTestFixture.h"
#include "UMGTestFixture.h"
#include "UMGTestWidgets.h"
#include "UObject/UObjectGlobals.h"
#include "Widgets/SWindow.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>

namespace
{
	const double Nan = std::numeric_limits<double>::quiet_NaN();
	std::string Utf8Of(const FString& S) { return std::string(TCHAR_TO_UTF8(*S)); }

	class FUMGTest : public FUMGViewportTest
	{
	};
}

TEST_F(FUMGTest, PanelsHoldTheirChildrenByTheRules)
{
	UTestFormWidget* Form = MakeForm();
	ASSERT_NE(Form, nullptr);
	UWidgetTree* Tree = Form->WidgetTree;
	EXPECT_EQ(Form->GetWidgetFromName(FName(TEXT("Cancel"))), Form->Cancel);
	EXPECT_EQ(Form->GetWidgetFromName(FName(TEXT("Nothing"))), nullptr);
	TArray<UWidget*> All;
	Tree->GetAllWidgets(All);
	EXPECT_EQ(All.Num(), 9 + 20);
	TArray<UWidget*> UnderRow;
	UWidgetTree::GetChildWidgets(Form->GetWidgetFromName(FName(TEXT("Row"))), UnderRow);
	EXPECT_EQ(UnderRow.Num(), 4);

	// A widget added to another panel leaves its first one.
	UVerticalBox* Root = Cast<UVerticalBox>(Tree->RootWidget);
	UCanvasPanel* Canvas = Tree->ConstructWidget<UCanvasPanel>();
	ASSERT_NE(Canvas->AddChildToCanvas(Form->Title), nullptr);
	EXPECT_EQ(Form->Title->GetParent(), Canvas);
	EXPECT_FALSE(Root->HasChild(Form->Title));
	EXPECT_EQ(Root->GetChildrenCount(), 2);

	// Refused: no content, a panel into itself or into a panel inside it, a second child of a
	// one-child widget; a removed widget has no parent.
	EXPECT_EQ(Canvas->AddChild(nullptr), nullptr);
	EXPECT_EQ(Canvas->AddChild(Canvas), nullptr);
	UBorder* Outer = Tree->ConstructWidget<UBorder>();
	Outer->SetContent(Canvas);
	EXPECT_EQ(Canvas->AddChild(Outer), nullptr);
	EXPECT_EQ(Outer->AddChild(Tree->ConstructWidget<UImage>()), nullptr);
	EXPECT_EQ(Outer->GetContent(), Canvas);
	Form->Title->RemoveFromParent();
	EXPECT_EQ(Form->Title->GetParent(), nullptr);
	EXPECT_FALSE(Canvas->RemoveChildAt(0));
	EXPECT_FALSE(Canvas->RemoveChildAt(-1));

	// Classes that cannot be made are refused.
	EXPECT_EQ(CreateWidget<UUserWidget>(World(), nullptr), nullptr);
	EXPECT_EQ(CreateWidget<UUserWidget>(World(), UUserWidget::StaticClass()), nullptr);
	EXPECT_EQ(CreateWidget<UTestFormWidget>(static_cast<UWorld*>(nullptr), UTestFormWidget::StaticClass()), nullptr);
	EXPECT_EQ(Tree->ConstructWidgetOfClass(UWidgetTree::StaticClass(), NAME_None), nullptr);
	EXPECT_EQ(Tree->ConstructWidgetOfClass(UPanelWidget::StaticClass(), NAME_None), nullptr);
}

TEST_F(FUMGTest, AWidgetReplacedByNameLeavesNoSlotPointingAtIt)
{
	UTestFormWidget* Form = MakeForm();
	ASSERT_NE(Form, nullptr);
	UWidgetTree* Tree = Form->WidgetTree;
	// An unnamed box holds a named text; a new text of the same name replaces it (the old one
	// becomes garbage) while the box stays alive.
	UVerticalBox* Box = Tree->ConstructWidget<UVerticalBox>();
	UTextBlock* Old = Tree->ConstructWidget<UTextBlock>(UTextBlock::StaticClass(), FName(TEXT("Caption")));
	UPanelSlot* OldSlot = Box->AddChild(Old);
	ASSERT_NE(OldSlot, nullptr);
	UTextBlock* Replacement = Tree->ConstructWidget<UTextBlock>(UTextBlock::StaticClass(), FName(TEXT("Caption")));
	ASSERT_NE(Replacement, Old);
	CollectGarbage();
	EXPECT_EQ(Box->GetChildrenCount(), 1);
	EXPECT_EQ(Box->GetChildAt(0), nullptr);
	Box->TakeWidget();
	// The tree's end releases the box and its slot without reaching the dead text.
	Form->ReleaseSlateResources(true);
}

TEST_F(FUMGTest, ViewportFormAtTwoSizes)
{
	UTestFormWidget* Form = MakeForm();
	ASSERT_TRUE(Form->AddToViewport());
	EXPECT_TRUE(Form->IsInViewport());
	TickSlate();
	EXPECT_EQ(Form->Constructs, 1);
	EXPECT_GE(Form->Ticks, 1);
	const double Line = Rect(Form->Title).GetSize().Y;
	ASSERT_GT(Line, 8.0);

	struct FCase
	{
		FVector2D Size;
		int32 TitleLines;
	};
	for (const FCase& C : {FCase{FVector2D(400, 300), 1}, FCase{FVector2D(100, 300), 3}})
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(*C.Size.ToString()));
		Viewport->SetViewportSize(C.Size);
		TickSlate();
		// The row starts under the title, which is as tall as its lines.
		const double Top = Rect(Form->Title).GetSize().Y;
		EXPECT_EQ(Form->Title->GetNumLines(), C.TitleLines);
		EXPECT_GT(Top, Line * (C.TitleLines - 0.5));
		EXPECT_LT(Top, Line * (C.TitleLines + 0.5));
		const struct
		{
			const UWidget* Widget;
			FSlateRect Expected;
		} Rows[] = {
			{Form, FSlateRect(0, 0, C.Size.X, C.Size.Y)},
			{Form->Ok, FSlateRect(0, Top, 120, Top + 40)},
			{Form->Cancel, FSlateRect(120, Top, FMath::Max(120.0, C.Size.X), Top + 40)},
			{Form->List, FSlateRect(0, Top + 40, C.Size.X, C.Size.Y)},
		};
		for (const auto& Row : Rows)
		{
			SCOPED_TRACE(TCHAR_TO_UTF8(*Row.Widget->GetName()));
			const FSlateRect Got = Rect(Row.Widget);
			EXPECT_NEAR(Got.Left, Row.Expected.Left, 0.01);
			EXPECT_NEAR(Got.Top, Row.Expected.Top, 0.01);
			EXPECT_NEAR(Got.Right, Row.Expected.Right, 0.01);
			EXPECT_NEAR(Got.Bottom, Row.Expected.Bottom, 0.01);
		}
	}

	// A click on the button's label reaches the button (text does not take clicks); outside
	// the buttons nothing fires.
	Click(Centre(Form->OkLabel));
	EXPECT_EQ(Form->OkClicks, 1);
	Click(Centre(Form->List));
	Click(FVector2D(Nan, Nan));
	Click(FVector2D(-10, -10));
	EXPECT_EQ(Form->OkClicks, 1);
	EXPECT_EQ(Form->CancelClicks, 0);
	Form->Ok->SetIsEnabled(false);
	TickSlate();
	Click(Centre(Form->Ok));
	EXPECT_EQ(Form->OkClicks, 1);

	// Out of the viewport: destructed, and no longer clicked.
	const FVector2D OkAt = Centre(Form->Ok);
	Form->Ok->SetIsEnabled(true);
	Form->RemoveFromParent();
	EXPECT_FALSE(Form->IsInViewport());
	EXPECT_EQ(Form->Destructs, 1);
	TickSlate();
	Click(OkAt);
	EXPECT_EQ(Form->OkClicks, 1);
	// Back in: constructed again.
	ASSERT_TRUE(Form->AddToViewport(3));
	TickSlate();
	EXPECT_EQ(Form->Constructs, 2);
	Click(Centre(Form->Ok));
	EXPECT_EQ(Form->OkClicks, 2);
}

TEST_F(FUMGTest, ScrollBoxKeepsItsOffsetInRangeAndSwitcherShowsOne)
{
	UTestFormWidget* Form = MakeForm();
	ASSERT_TRUE(Form->AddToViewport());
	TickSlate();
	UScrollBox* List = Form->List;
	const float End = List->GetScrollOffsetOfEnd();
	ASSERT_GT(End, 0.f);
	struct FCase
	{
		float Asked;
		float Expected;
	};
	for (const FCase& C : {FCase{50.f, 50.f}, FCase{-5.f, 0.f}, FCase{1.0e9f, End}, FCase{float(Nan), 0.f}})
	{
		List->SetScrollOffset(C.Asked);
		TickSlate();
		EXPECT_NEAR(List->GetScrollOffset(), C.Expected, 0.01) << C.Asked;
	}
	// Scrolled to the end, the last item is what is under the list's bottom.
	List->ScrollToEnd();
	TickSlate();
	UWidget* Last = Form->GetWidgetFromName(FName(TEXT("Item19")));
	const FSlateRect LastRect = Rect(Last);
	EXPECT_NEAR(LastRect.Bottom, Rect(List).Bottom, 0.5);
	// The shown bar has its own lane (9 thick, 2 either side): the items end before it. Without a bar
	// they take the whole width.
	EXPECT_NEAR(LastRect.Right, Rect(List).Right - 13.f, 0.5);
	List->SetScrollBarVisibility(ESlateVisibility::Collapsed);
	TickSlate();
	EXPECT_NEAR(Rect(Last).Right, Rect(List).Right, 0.5);
	List->SetScrollBarVisibility(ESlateVisibility::Visible);

	// The switcher clamps its index, and only its active child is painted.
	UWidgetSwitcher* Switcher = Form->WidgetTree->ConstructWidget<UWidgetSwitcher>();
	UImage* A = Form->WidgetTree->ConstructWidget<UImage>();
	UImage* B = Form->WidgetTree->ConstructWidget<UImage>();
	Switcher->AddChild(A);
	Switcher->AddChild(B);
	Cast<UVerticalBox>(Form->WidgetTree->RootWidget)->AddChildToVerticalBox(Switcher);
	for (const int32 Asked : {1, 7, -3})
	{
		Switcher->SetActiveWidgetIndex(Asked);
		TickSlate();
		const UWidget* Active = Asked == 1 || Asked == 7 ? B : A;
		EXPECT_EQ(Switcher->GetActiveWidget(), Active) << Asked;
		EXPECT_EQ(Viewport->GetWindow()->GetHittestGrid().FindTopmostWidget(Centre(Active)), Active->GetCachedWidget()) << Asked;
	}
	Switcher->SetActiveWidget(Form->Ok);
	EXPECT_EQ(Switcher->GetActiveWidgetIndex(), 0);
}

namespace
{
	// A panel actor: a widget component of 200 x 100 showing the form, facing +X at the origin, and a
	// pointer actor in front of it.
	struct FWorldPanel
	{
		AActor* Panel = nullptr;
		UWidgetComponent* Component = nullptr;
		UTestFormWidget* Form = nullptr;
		AActor* Pointer = nullptr;
		UWidgetInteractionComponent* Interaction = nullptr;
	};

	FWorldPanel SpawnPanel(UWorld* World)
	{
		FWorldPanel P;
		P.Panel = World->SpawnActor<AActor>(FVector::ZeroVector, FRotator::ZeroRotator);
		P.Component = NewObject<UWidgetComponent>(P.Panel);
		P.Panel->SetRootComponent(P.Component);
		P.Component->SetDrawSize(FVector2D(200, 100));
		P.Component->SetWidgetClass(UTestFormWidget::StaticClass());
		P.Component->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
		P.Component->SetCollisionResponseToChannel(ECC_Visibility, ECR_Block);
		P.Component->RegisterComponent();
		P.Form = Cast<UTestFormWidget>(P.Component->GetUserWidgetObject());

		P.Pointer = World->SpawnActor<AActor>(FVector(100, 0, 0), FRotator(0, 180, 0));
		P.Interaction = NewObject<UWidgetInteractionComponent>(P.Pointer);
		P.Pointer->SetRootComponent(P.Interaction);
		P.Interaction->RegisterComponent();
		P.Pointer->SetActorLocation(FVector(100, 0, 0));
		P.Pointer->SetActorRotation(FRotator(0, 180, 0));
		return P;
	}
}

TEST_F(FUMGTest, WorldPanelMapsPointsToWidgetPixels)
{
	FWorldPanel P = SpawnPanel(World());
	struct FCase
	{
		FVector2D Pivot;
		FVector World;
		FVector2D Local;
	};
	// The quad faces +X: widget x runs along -Y, widget y along -Z, the pivot at the origin.
	const FCase Cases[] = {
		{FVector2D(0.5, 0.5), FVector(0, 0, 0), FVector2D(100, 50)},
		{FVector2D(0.5, 0.5), FVector(0, 100, 50), FVector2D(0, 0)},
		{FVector2D(0.5, 0.5), FVector(3, -100, -50), FVector2D(200, 100)},
		{FVector2D(0, 0), FVector(0, -20, -10), FVector2D(20, 10)},
	};
	for (const FCase& C : Cases)
	{
		P.Component->SetPivot(C.Pivot);
		FVector2D Local;
		P.Component->GetLocalHitLocation(C.World, Local);
		EXPECT_NEAR(Local.X, C.Local.X, 1e-6) << TCHAR_TO_UTF8(*C.World.ToString());
		EXPECT_NEAR(Local.Y, C.Local.Y, 1e-6) << TCHAR_TO_UTF8(*C.World.ToString());
		EXPECT_TRUE(P.Component->GetWorldLocationOfLocalPoint(Local).Equals(FVector(0, C.World.Y, C.World.Z), 1e-6));
	}
	// Points off the widget hit nothing; refused draw sizes and pivots leave it as it was.
	P.Component->SetPivot(FVector2D(0.5, 0.5));
	EXPECT_EQ(P.Component->GetHitWidgetPath(FVector2D(-1, 5), false).Num(), 0);
	EXPECT_EQ(P.Component->GetHitWidgetPath(FVector2D(Nan, 5), false).Num(), 0);
	EXPECT_GT(P.Component->GetHitWidgetPath(FVector2D(60, 50), false).Num(), 0);
	P.Component->SetDrawSize(FVector2D(Nan, 10));
	P.Component->SetPivot(FVector2D(Nan, 0));
	EXPECT_EQ(P.Component->GetDrawSize(), FVector2D(200, 100));
	EXPECT_EQ(P.Component->GetPivot(), FVector2D(0.5, 0.5));
	P.Component->SetDrawSize(FVector2D(-4, 1.0e12));
	EXPECT_EQ(P.Component->GetDrawSize(), FVector2D(0, 16384));
}

TEST_F(FUMGTest, WidgetPointerClicksTheButtonItPointsAt)
{
	FWorldPanel P = SpawnPanel(World());
	ASSERT_NE(P.Form, nullptr);
	Test->Tick();
	ASSERT_GE(P.Component->GetPaintCount(), 1);
	const FVector2D OkPixel = Centre(P.Form->Ok);
	ASSERT_FALSE(OkPixel.ContainsNaN());

	// Pointing along its forward axis from in front of the quad, at the button's centre.
	P.Interaction->InteractionDistance = 500.f;
	P.Pointer->SetActorLocation(P.Component->GetWorldLocationOfLocalPoint(OkPixel) + FVector(100, 0, 0));
	Test->Tick();
	EXPECT_EQ(P.Interaction->GetHoveredWidgetComponent(), P.Component);
	EXPECT_TRUE(P.Interaction->IsOverInteractableWidget());
	EXPECT_NEAR(P.Interaction->Get2DHitLocation().X, OkPixel.X, 1e-3);
	EXPECT_TRUE(P.Interaction->PressPointerKey(EKeys::LeftMouseButton));
	EXPECT_TRUE(P.Interaction->ReleasePointerKey(EKeys::LeftMouseButton));
	EXPECT_EQ(P.Form->OkClicks, 1);
	// A key released that was never pressed does nothing.
	EXPECT_FALSE(P.Interaction->ReleasePointerKey(EKeys::LeftMouseButton));

	// Too far away the pointer reaches nothing; off the quad, nothing either.
	P.Interaction->InteractionDistance = 50.f;
	Test->Tick();
	EXPECT_EQ(P.Interaction->GetHoveredWidgetComponent(), nullptr);
	P.Interaction->PressPointerKey(EKeys::LeftMouseButton);
	P.Interaction->ReleasePointerKey(EKeys::LeftMouseButton);
	P.Interaction->InteractionDistance = 500.f;
	P.Pointer->SetActorLocation(FVector(100, 0, 400));
	Test->Tick();
	EXPECT_EQ(P.Interaction->GetHoveredWidgetComponent(), nullptr);
	P.Interaction->PressPointerKey(EKeys::LeftMouseButton);
	P.Interaction->ReleasePointerKey(EKeys::LeftMouseButton);
	EXPECT_EQ(P.Form->OkClicks, 1);

	// A hit result given by the owner (the custom source): the cancel button, then bad hits.
	P.Interaction->InteractionSource = EWidgetInteractionSource::Custom;
	FHitResult Hit(P.Panel, P.Component, P.Component->GetWorldLocationOfLocalPoint(Centre(P.Form->Cancel)), FVector(1, 0, 0));
	Hit.bBlockingHit = true;
	P.Interaction->SetCustomHitResult(Hit);
	Test->Tick();
	P.Interaction->PressPointerKey(EKeys::LeftMouseButton);
	P.Interaction->ReleasePointerKey(EKeys::LeftMouseButton);
	EXPECT_EQ(P.Form->CancelClicks, 1);
	Hit.ImpactPoint = FVector(Nan, Nan, Nan);
	P.Interaction->SetCustomHitResult(Hit);
	Test->Tick();
	EXPECT_FALSE(P.Interaction->PressPointerKey(EKeys::LeftMouseButton));
	P.Interaction->ReleasePointerKey(EKeys::LeftMouseButton);
	// A pointer index out of range is pointer 0; an invalid key is refused.
	P.Interaction->PointerIndex = float(Nan);
	Test->Tick();
	EXPECT_FALSE(P.Interaction->PressPointerKey(FKey()));
	EXPECT_EQ(P.Form->OkClicks + P.Form->CancelClicks, 2);

	// Deactivated, the pointer leaves the panel.
	P.Interaction->Deactivate();
	EXPECT_EQ(P.Interaction->GetHoveredWidgetComponent(), nullptr);
	EXPECT_FALSE(P.Form->Cancel->IsHovered());
}

TEST_F(FUMGTest, WidgetPointerFocusesATextFieldAndTypesIntoIt)
{
	AActor* Panel = World()->SpawnActor<AActor>(FVector::ZeroVector, FRotator::ZeroRotator);
	UWidgetComponent* Component = NewObject<UWidgetComponent>(Panel);
	Panel->SetRootComponent(Component);
	Component->SetDrawSize(FVector2D(200, 40));
	UEditableTextBox* Field = NewObject<UEditableTextBox>(Panel);
	UTextBoxRecorder* Recorder = NewObject<UTextBoxRecorder>(Panel);
	Field->OnTextChanged.AddDynamic(Recorder, &UTextBoxRecorder::Changed);
	Field->OnTextCommitted.AddDynamic(Recorder, &UTextBoxRecorder::Committed);
	Component->SetSlateWidget(Field->TakeWidget());
	Component->RegisterComponent();
	AActor* Pointer = World()->SpawnActor<AActor>(FVector::ZeroVector, FRotator::ZeroRotator);
	UWidgetInteractionComponent* Interaction = NewObject<UWidgetInteractionComponent>(Pointer);
	Pointer->SetRootComponent(Interaction);
	Interaction->InteractionSource = EWidgetInteractionSource::Custom;
	Interaction->VirtualUserIndex = 3;
	Interaction->RegisterComponent();
	Test->Tick();

	// Before the field has the pointer's focus, typing reaches nothing.
	EXPECT_FALSE(Interaction->SendKeyChar(TEXT("x")));
	FHitResult Hit(Panel, Component, Component->GetWorldLocationOfLocalPoint(FVector2D(100, 20)), FVector(1, 0, 0));
	Hit.bBlockingHit = true;
	Interaction->SetCustomHitResult(Hit);
	Test->Tick();
	EXPECT_TRUE(Interaction->IsOverFocusableWidget());
	Interaction->PressPointerKey(EKeys::LeftMouseButton);
	Interaction->ReleasePointerKey(EKeys::LeftMouseButton);
	// The pointer's own user has the focus; the keyboard's user does not.
	EXPECT_TRUE(Field->GetCachedWidget()->HasAnyUserFocusOrFocusedDescendants());
	EXPECT_FALSE(Field->GetCachedWidget()->HasUserFocus(0).IsSet() || Field->GetCachedWidget()->HasUserFocusedDescendants(0));

	EXPECT_TRUE(Interaction->SendKeyChar(TEXT("abc")));
	EXPECT_EQ(Utf8Of(Field->GetText().ToString()), "abc");
	ASSERT_FALSE(Recorder->Changes.IsEmpty());
	EXPECT_EQ(Utf8Of(Recorder->Changes.Last()), "abc");
	EXPECT_TRUE(Interaction->PressAndReleaseKey(EKeys::Enter));
	ASSERT_EQ(Recorder->Commits.Num(), 1);
	EXPECT_EQ(Utf8Of(Recorder->Commits[0]), "abc");
	EXPECT_EQ(Recorder->LastMethod, ETextCommit::OnEnter);
}

TEST_F(FUMGTest, AScrollBoxCutsItsContentAtItsBoundsAndOtherWidgetsKeepTheClippingTheyAreGiven)
{
	UTestFormWidget* Form = MakeForm();
	ASSERT_TRUE(Form->AddToViewport());
	TickSlate();
	EXPECT_EQ(Form->List->TakeWidget()->GetClipping(), EWidgetClipping::ClipToBounds);
	// A later sync of the list's properties keeps it.
	Form->List->SetVisibility(ESlateVisibility::Visible);
	Form->List->SetToolTipText(FText::FromString(TEXT("Items")));
	EXPECT_EQ(Form->List->TakeWidget()->GetClipping(), EWidgetClipping::ClipToBounds);
	Form->Ok->SetClipping(EWidgetClipping::ClipToBounds);
	Form->Ok->SetToolTipText(FText::FromString(TEXT("OK")));
	EXPECT_EQ(Form->Ok->TakeWidget()->GetClipping(), EWidgetClipping::ClipToBounds);
	Form->Ok->SetFlowDirectionPreference(EFlowDirectionPreference::RightToLeft);
	Form->Ok->SetToolTipText(FText::FromString(TEXT("OK!")));
	EXPECT_EQ(Form->Ok->TakeWidget()->GetFlowDirectionPreference(), EFlowDirectionPreference::RightToLeft);
}
