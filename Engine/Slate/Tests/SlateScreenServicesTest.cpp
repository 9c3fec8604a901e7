// What the application offers the widgets of a screen: drops from the desktop (to the widget under
// the drop, to a target shown only during drags, to an input pre-processor that catches them), the
// safe zone, and tooltips that show after the pointer rests.
#include "Framework/Application/IInputProcessor.h"
#include "Framework/Application/SlateApplication.h"
#include "HAL/IConsoleManager.h"
#include "HAL/PlatformTime.h"
#include "Input/DragAndDrop.h"
#include "Input/HittestGrid.h"
#include "Misc/DateTime.h"
#include "Widgets/Layout/SBox.h"
#include "Widgets/SBoxPanel.h"
#include "Widgets/SOverlay.h"
#include "Widgets/SWindow.h"
#include "Widgets/Text/STextBlock.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
	// Takes drags of files ending in ".pkg"; remembers what happened to it.
	class SDropRecorder : public SCompoundWidget
	{
	public:
		SLATE_BEGIN_ARGS(SDropRecorder) {}
		SLATE_END_ARGS()
		void Construct(const FArguments&) {}

		static bool Accepts(const FDragDropEvent& Event)
		{
			const TSharedPtr<FExternalDragOperation> Op = Event.GetOperationAs<FExternalDragOperation>();
			return Op && Op->HasFiles() && Op->GetFiles().ContainsByPredicate([](const FString& F) { return F.EndsWith(TEXT(".pkg")); });
		}
		void OnDragEnter(const FGeometry&, const FDragDropEvent&) override { ++Enters; }
		void OnDragLeave(const FDragDropEvent&) override { ++Leaves; }
		FReply OnDragOver(const FGeometry&, const FDragDropEvent& Event) override { return Accepts(Event) ? FReply::Handled() : FReply::Unhandled(); }
		FReply OnDrop(const FGeometry&, const FDragDropEvent& Event) override
		{
			if (!Accepts(Event))
			{
				return FReply::Unhandled();
			}
			Dropped = Event.GetOperationAs<FExternalDragOperation>()->GetFiles();
			return FReply::Handled();
		}
		int32 Enters = 0;
		int32 Leaves = 0;
		TArray<FString> Dropped;
	};

	// Takes every release while a drag of files is on, as a window-wide drop catcher does.
	class FDropCatcher : public IInputProcessor
	{
	public:
		void Tick(const float, FSlateApplication&, TSharedRef<ICursor>) override {}
		bool HandleMouseButtonUpEvent(FSlateApplication& App, const FPointerEvent&) override
		{
			const TSharedPtr<FDragDropOperation> Op = App.GetDragDroppingContent();
			if (!Op || !Op->IsOfType<FExternalDragOperation>())
			{
				return false;
			}
			Caught = StaticCastSharedPtr<FExternalDragOperation>(Op)->GetFiles();
			App.CancelDragDrop();
			return true;
		}
		TArray<FString> Caught;
	};

	// A window of 400 x 200: a drop target on the left half, a text with a tooltip on the right half,
	// and over everything a second target shown only while something is dragged.
	class FScreenServicesTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			FPlatformTime::EnableManualClock(100.0, FDateTime(2026, 1, 1));
			FSlateApplication::Create();
			Window = SNew(SWindow).ClientSize(FVector2D(400, 200))
				[
					SNew(SOverlay)
					+ SOverlay::Slot()
					[
						SNew(SHorizontalBox)
						+ SHorizontalBox::Slot().FillWidth(1.f)[SAssignNew(Target, SDropRecorder)]
						+ SHorizontalBox::Slot().FillWidth(1.f)[SAssignNew(Label, STextBlock).Text(FText::FromString(TEXT("Label"))).ToolTipText(FText::FromString(TEXT("Explains")))]
					]
					+ SOverlay::Slot().HAlign(HAlign_Right).VAlign(VAlign_Bottom)
					[
						SNew(SBox).WidthOverride(50.f).HeightOverride(50.f)
						[
							SAssignNew(DragOnly, SDropRecorder)
						]
					]
				];
			DragOnly->SetVisibility(TAttribute<EVisibility>::CreateLambda(
				[]() { return FSlateApplication::Get().IsDragDropping() ? EVisibility::Visible : EVisibility::Collapsed; }));
			FSlateApplication::Get().AddWindow(Window.ToSharedRef());
			Tick();
		}
		void TearDown() override
		{
			Window.Reset();
			FSlateApplication::Shutdown();
			FPlatformTime::EnableManualClock();
		}
		static void Tick(double Seconds = 0.016)
		{
			FPlatformTime::AdvanceManualClock(Seconds);
			FSlateApplication::Get().Tick(float(Seconds));
		}
		bool Drop(FVector2D At, const TArray<FString>& Files) const
		{
			return FSlateApplication::Get().ProcessExternalDrop(Window.ToSharedRef(), At, FExternalDragOperation::NewFiles(Files));
		}

		TSharedPtr<SWindow> Window;
		TSharedPtr<SDropRecorder> Target;
		TSharedPtr<SDropRecorder> DragOnly;
		TSharedPtr<STextBlock> Label;
	};
}

TEST_F(FScreenServicesTest, DesktopDropsReachTheWidgetUnderThemOrTheCatcher)
{
	FSlateApplication& App = FSlateApplication::Get();
	// Taken where a target takes the files; the paths keep their order.
	EXPECT_TRUE(Drop(FVector2D(100, 50), {TEXT("/a/b.pkg"), TEXT("/a/c.txt")}));
	EXPECT_EQ(Target->Dropped, TArray<FString>({TEXT("/a/b.pkg"), TEXT("/a/c.txt")}));
	EXPECT_EQ(Target->Enters, 1);
	EXPECT_EQ(Target->Leaves, 1);
	EXPECT_FALSE(App.IsDragDropping());

	// Refused: files the target does not take, and a drop where no target is.
	Target->Dropped.Reset();
	EXPECT_FALSE(Drop(FVector2D(100, 50), {TEXT("/a/c.txt")}));
	EXPECT_FALSE(Drop(FVector2D(300, 20), {TEXT("/a/b.pkg")}));
	EXPECT_TRUE(Target->Dropped.IsEmpty());
	EXPECT_FALSE(App.IsDragDropping());

	// A target that shows only during drags takes drops on its place.
	EXPECT_TRUE(Drop(FVector2D(380, 180), {TEXT("/x.pkg")}));
	EXPECT_EQ(DragOnly->Dropped, TArray<FString>({TEXT("/x.pkg")}));
	Tick();
	EXPECT_NE(Window->GetHittestGrid().FindTopmostWidget(FVector2D(380, 180)), DragOnly) << "hidden again after the drag";

	// A pre-processor that catches releases during drags gets the files first, and the drag ends.
	const TSharedPtr<FDropCatcher> Catcher = MakeShared<FDropCatcher>();
	App.RegisterInputPreProcessor(Catcher);
	Target->Dropped.Reset();
	EXPECT_TRUE(Drop(FVector2D(100, 50), {TEXT("/y.pkg")}));
	EXPECT_EQ(Catcher->Caught, TArray<FString>({TEXT("/y.pkg")}));
	EXPECT_TRUE(Target->Dropped.IsEmpty());
	EXPECT_FALSE(App.IsDragDropping());
	App.UnregisterInputPreProcessor(Catcher);

	// A drag that enters and leaves drops nothing.
	App.ProcessDragEnterEvent(Window.ToSharedRef(), FDragDropEvent(FPointerEvent(0, FVector2D(100, 50)), FExternalDragOperation::NewFiles({TEXT("/z.pkg")})));
	EXPECT_TRUE(App.IsDragDropping());
	App.ProcessDragLeaveEvent(Window.ToSharedRef());
	EXPECT_FALSE(App.IsDragDropping());
	EXPECT_TRUE(Target->Dropped.IsEmpty());
}

TEST_F(FScreenServicesTest, SafeZoneFromTheDebugRatioOrSetByHand)
{
	FSlateApplication& App = FSlateApplication::Get();
	FMargin Zone(1.f);
	App.GetSafeZoneSize(Zone, FVector2D(0, 0));
	EXPECT_EQ(Zone, FMargin(0.f)) << "a desktop is safe to its edges";

	IConsoleVariable* Ratio = IConsoleManager::Get().FindConsoleVariable(TEXT("r.DebugSafeZone.TitleRatio"));
	ASSERT_NE(Ratio, nullptr);
	Ratio->Set(TEXT("0.9"));
	App.GetSafeZoneSize(Zone, FVector2D(1000, 500));
	EXPECT_FLOAT_EQ(Zone.Left, 50.f);
	EXPECT_FLOAT_EQ(Zone.Top, 25.f);
	App.GetSafeZoneSize(Zone, FVector2D(0, 0));
	EXPECT_FLOAT_EQ(Zone.Right, 20.f) << "zero size: the window's";
	EXPECT_FLOAT_EQ(Zone.Bottom, 10.f);
	Ratio->Set(TEXT("-1"));
	App.GetSafeZoneSize(Zone, FVector2D(1000, 500));
	EXPECT_EQ(Zone, FMargin(0.f)) << "a ratio that is no fraction is not used";
	Ratio->Set(TEXT("1"));

	int32 Changes = 0;
	App.OnSafeFrameChanged().AddLambda([&Changes]() { ++Changes; });
	App.SetCustomSafeZone(FMargin(44.f, 0.f, 34.f, 21.f));
	App.GetSafeZoneSize(Zone, FVector2D(1000, 500));
	EXPECT_EQ(Zone, FMargin(44.f, 0.f, 34.f, 21.f));
	const float Nan = std::numeric_limits<float>::quiet_NaN();
	for (const FMargin& Bad : {FMargin(Nan, 0.f, 0.f, 0.f), FMargin(0.f, -1.f, 0.f, 0.f), FMargin(0.f, 0.f, std::numeric_limits<float>::infinity(), 0.f)})
	{
		App.SetCustomSafeZone(Bad);
		App.GetSafeZoneSize(Zone, FVector2D(1000, 500));
		EXPECT_EQ(Zone, FMargin(44.f, 0.f, 34.f, 21.f)) << "refused; the zone stays";
	}
	App.ResetCustomSafeZone();
	App.GetSafeZoneSize(Zone, FVector2D(1000, 500));
	EXPECT_EQ(Zone, FMargin(0.f));
	EXPECT_EQ(Changes, 2);
}

TEST_F(FScreenServicesTest, TooltipShowsAfterTheDelayOverItsWidgetAndTakesNoHits)
{
	FSlateApplication& App = FSlateApplication::Get();
	const FVector2D OnLabel = Label->GetPaintSpaceGeometry().GetAbsolutePositionAtCoordinates(FVector2D(0.5, 0.5));
	App.ProcessMouseMoveEvent(FPointerEvent(0, OnLabel));
	Tick();
	EXPECT_EQ(App.GetToolTipOwner(), nullptr) << "not before the delay";
	Tick(App.GetToolTipDelay());
	Tick();
	EXPECT_EQ(App.GetToolTipOwner(), Label);
	FVector2D At;
	const TSharedPtr<SWidget> Tip = App.GetToolTipForWindow(*Window, At);
	ASSERT_TRUE(Tip.IsValid());
	// Painted below and right of the cursor, inside the window; a point on it still hits the label.
	const FSlateRect Shown = Tip->GetPaintSpaceGeometry().GetRenderBoundingRect();
	EXPECT_GT(Shown.Top, OnLabel.Y);
	EXPECT_LE(Shown.Right, 400.0 + 1e-3);
	EXPECT_EQ(Window->GetHittestGrid().FindTopmostWidget(Shown.GetCenter()), Label);

	// A press hides it until the pointer goes to another widget.
	App.ProcessMouseButtonDownEvent(FPointerEvent(0, OnLabel, EKeys::LeftMouseButton));
	App.ProcessMouseButtonUpEvent(FPointerEvent(0, OnLabel, EKeys::LeftMouseButton));
	Tick(1.0);
	Tick();
	EXPECT_EQ(App.GetToolTipOwner(), nullptr);
	App.ProcessMouseMoveEvent(FPointerEvent(0, FVector2D(100, 50)));
	Tick(1.0);
	EXPECT_EQ(App.GetToolTipOwner(), nullptr) << "the target has no tooltip";
}

TEST_F(FScreenServicesTest, ATooltipGoesWhenItsWidgetIsHiddenUnderThePointer)
{
	FSlateApplication& App = FSlateApplication::Get();
	const FVector2D OnLabel = Label->GetPaintSpaceGeometry().GetAbsolutePositionAtCoordinates(FVector2D(0.5, 0.5));
	App.ProcessMouseMoveEvent(FPointerEvent(0, OnLabel));
	Tick();
	Tick(App.GetToolTipDelay());
	Tick();
	ASSERT_EQ(App.GetToolTipOwner(), Label);
	// Collapsed while the pointer rests where it was: nothing there shows a tooltip any more.
	Label->SetVisibility(EVisibility::Collapsed);
	Tick(1.0);
	Tick();
	EXPECT_EQ(App.GetToolTipOwner(), nullptr);
	FVector2D At;
	EXPECT_FALSE(App.GetToolTipForWindow(*Window, At).IsValid());
}
