// The widget objects over the Slate widgets of screens: panels that wrap, grid, scale and keep to the
// safe zone; check box, slider, text fields and menu anchor; spacer, progress bar and throbber;
// tooltips made of widgets; the user widget's extra events; and what bad values do to them.
#include "Widgets/Notifications/SProgressBar.h"
#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/CanvasPanel.h"
#include "Components/CanvasPanelSlot.h"
#include "Components/CheckBox.h"
#include "Components/CircularThrobber.h"
#include "Components/EditableText.h"
#include "Components/MenuAnchor.h"
#include "Components/MultiLineEditableTextBox.h"
#include "Components/NamedSlot.h"
#include "Components/ProgressBar.h"
#include "Components/SafeZone.h"
#include "Components/ScaleBox.h"
#include "Components/SizeBox.h"
#include "Components/Slider.h"
#include "Components/Spacer.h"
#include "Components/TextBlock.h"
#include "Components/UniformGridPanel.h"
#include "Components/WrapBox.h"
#include "Engine/UserInterfaceSettings.h"
#include "UMGTestFixture.h"
#include "Widgets/SWindow.h"

#include <limits>

namespace
{
	const float Nan = std::numeric_limits<float>::quiet_NaN();

	// Widgets shown in the viewport through a canvas that holds each at a place and size.
	class FUMGWrappersTest : public FUMGViewportTest
	{
	protected:
		void SetUp() override
		{
			FUMGViewportTest::SetUp();
			Recorder = NewObject<UUMGEventRecorder>();
			Recorder->AddToRoot();
			Canvas = NewObject<UCanvasPanel>(Test->GetGameInstance());
			Viewport->AddViewportWidgetContent(Canvas->TakeWidget());
		}
		void TearDown() override
		{
			Recorder->RemoveFromRoot();
			FUMGViewportTest::TearDown();
		}
		template <typename T>
		T* Place(FVector2D Position, FVector2D Size, bool bAutoSize = false)
		{
			T* Widget = NewObject<T>(Canvas);
			UCanvasPanelSlot* Slot = Canvas->AddChildToCanvas(Widget);
			Slot->SetPosition(Position);
			Slot->SetSize(Size);
			Slot->SetAutoSize(bAutoSize);
			return Widget;
		}
		UTextBlock* Label(const TCHAR* Text) const
		{
			UTextBlock* Block = NewObject<UTextBlock>(Canvas);
			Block->SetText(FText::FromString(Text));
			return Block;
		}

		UUMGEventRecorder* Recorder = nullptr;
		UCanvasPanel* Canvas = nullptr;
	};
}

TEST_F(FUMGWrappersTest, PanelsWrapGridScaleAndHoldTheirChildren)
{
	// A wrap box of 250: three children of 100 make two lines.
	UWrapBox* Wrap = Place<UWrapBox>(FVector2D(0, 0), FVector2D(250, 100));
	TArray<USizeBox*> Boxes;
	for (int32 i = 0; i < 3; ++i)
	{
		USizeBox* Box = NewObject<USizeBox>(Wrap);
		Box->SetWidthOverride(100.f);
		Box->SetHeightOverride(20.f);
		Wrap->AddChildToWrapBox(Box);
		Boxes.Add(Box);
	}
	Wrap->SetWrapSize(Nan);
	EXPECT_EQ(Wrap->WrapSize, 500.f) << "refused";

	// A uniform grid: equal cells, each child at its row and column.
	UUniformGridPanel* Grid = Place<UUniformGridPanel>(FVector2D(0, 120), FVector2D(200, 100));
	UUniformGridSlot* Far = Grid->AddChildToUniformGrid(Label(TEXT("far")), 1, 1);
	Grid->AddChildToUniformGrid(Label(TEXT("near")), 0, 0);
	Far->SetHorizontalAlignment(HAlign_Fill);
	Far->SetVerticalAlignment(VAlign_Fill);

	// A scale box fits a 100 x 50 child into 300 x 300.
	UScaleBox* Scale = Place<UScaleBox>(FVector2D(260, 0), FVector2D(300, 300));
	USizeBox* Inner = NewObject<USizeBox>(Scale);
	Inner->SetWidthOverride(100.f);
	Inner->SetHeightOverride(50.f);
	Scale->SetContent(Inner);
	Scale->SetUserSpecifiedScale(-1.f);
	EXPECT_EQ(Scale->UserSpecifiedScale, 1.f) << "refused";

	UNamedSlot* Named = Place<UNamedSlot>(FVector2D(0, 240), FVector2D(50, 20));
	UTextBlock* InNamed = Label(TEXT("in slot"));
	Named->SetContent(InNamed);
	USpacer* Spacer = Place<USpacer>(FVector2D(0, 270), FVector2D(0, 0), true);
	Spacer->SetSize(FVector2D(30, 12));
	Spacer->SetSize(FVector2D(Nan, 5));

	Viewport->SetViewportSize(FVector2D(600, 400));
	TickSlate();
	EXPECT_NEAR(Rect(Boxes[1]).Left, 100.0, 0.01);
	EXPECT_NEAR(Rect(Boxes[2]).Left, 0.0, 0.01);
	EXPECT_NEAR(Rect(Boxes[2]).Top, 20.0, 0.01) << "the third child starts the second line";
	const FSlateRect FarRect = Rect(Far->Content);
	EXPECT_NEAR(FarRect.Left, 100.0, 0.01);
	EXPECT_NEAR(FarRect.Top, 170.0, 0.01);
	EXPECT_NEAR(FarRect.GetSize().X, 100.0, 0.01);
	EXPECT_NEAR(Rect(Inner).GetSize().X, 300.0, 0.01) << "three times: the most that fits both ways";
	EXPECT_NEAR(Rect(Inner).GetSize().Y, 150.0, 0.01);
	EXPECT_EQ(Rect(InNamed).Left, 0.0);
	EXPECT_EQ(Spacer->GetDesiredSize(), FVector2D(30, 12));
}

TEST_F(FUMGWrappersTest, ASafeZoneKeepsItsChildInsideTheScreensSafeArea)
{
	USafeZone* Zone = Place<USafeZone>(FVector2D(0, 0), FVector2D(400, 300));
	UBorder* Inside = NewObject<UBorder>(Zone);
	Zone->SetContent(Inside);
	FSlateApplication::Get().SetCustomSafeZone(FMargin(40.f, 10.f, 20.f, 30.f));
	UUserInterfaceSettings* Settings = GetMutableDefault<UUserInterfaceSettings>();
	struct FCase
	{
		float UIScale;
		bool bPadLeft;
	};
	// The margins are pixels whatever the UI scale (the zone is 400 x 300 layout units); an
	// unpadded side gets none.
	for (const FCase& C : {FCase{1.f, true}, FCase{2.f, true}, FCase{1.f, false}})
	{
		SCOPED_TRACE(testing::Message() << "scale " << C.UIScale << " pad left " << C.bPadLeft);
		Settings->ApplicationScale = C.UIScale;
		Zone->SetSidesToPad(C.bPadLeft, true, true, true);
		TickSlate();
		const FSlateRect Got = Rect(Inside);
		EXPECT_NEAR(Got.Left, C.bPadLeft ? 40.0 : 0.0, 0.5);
		EXPECT_NEAR(Got.Top, 10.0, 0.5);
		EXPECT_NEAR(Got.Right, 400.0 * C.UIScale - 20.0, 0.5);
		EXPECT_NEAR(Got.Bottom, 300.0 * C.UIScale - 30.0, 0.5);
	}
	Settings->ApplicationScale = 1.f;
	FSlateApplication::Get().ResetCustomSafeZone();
}

TEST_F(FUMGWrappersTest, InputWidgetsTakeClicksTypingAndValuesAndRefuseBadOnes)
{
	// A check box toggles on clicks through its label and tells each state.
	UCheckBox* Check = Place<UCheckBox>(FVector2D(0, 0), FVector2D(120, 24));
	Check->SetContent(Label(TEXT("Remember me")));
	Check->OnCheckStateChanged.AddDynamic(Recorder, &UUMGEventRecorder::CheckChanged);
	TickSlate();
	Click(Centre(Check));
	Click(Centre(Check));
	EXPECT_EQ(Recorder->Checks, TArray<bool>({true, false}));
	Check->SetIsChecked(true);
	EXPECT_TRUE(Check->IsChecked());

	// A slider: values stay in its range, a swapped range is put in order, no numbers are refused.
	USlider* Slider = Place<USlider>(FVector2D(0, 40), FVector2D(200, 20));
	Slider->SetMaxValue(10.f);
	Slider->SetValue(25.f);
	EXPECT_EQ(Slider->GetValue(), 10.f);
	Slider->SetValue(Nan);
	EXPECT_EQ(Slider->GetValue(), 10.f);
	Slider->SetMinValue(20.f);
	EXPECT_EQ(Slider->MinValue, 10.f);
	EXPECT_EQ(Slider->MaxValue, 20.f);
	Slider->SetValue(15.f);
	EXPECT_FLOAT_EQ(Slider->GetNormalizedValue(), 0.5f);
	Slider->OnValueChanged.AddDynamic(Recorder, &UUMGEventRecorder::ValueChanged);
	TickSlate();
	Click(FVector2D(150, 50));
	ASSERT_EQ(Recorder->Values.Num(), 1);
	EXPECT_NEAR(Recorder->Values[0], 17.5f, 0.5f) << "three quarters along";

	// Text fields take typed text; the multi-line box keeps its lines.
	UEditableText* Field = Place<UEditableText>(FVector2D(0, 80), FVector2D(200, 24));
	UMultiLineEditableTextBox* Notes = Place<UMultiLineEditableTextBox>(FVector2D(0, 120), FVector2D(200, 80));
	TickSlate();
	FSlateApplication& App = FSlateApplication::Get();
	Click(Centre(Field));
	for (const TCHAR C : FString(TEXT("abc")))
	{
		App.ProcessKeyCharEvent(FCharacterEvent(C, FModifierKeysState(), 0, false));
	}
	EXPECT_EQ(Field->GetText().ToString(), TEXT("abc"));
	Notes->SetText(FText::FromString(TEXT("one\ntwo")));
	EXPECT_EQ(Notes->GetText().ToString(), TEXT("one\ntwo"));
	Notes->SetJustification(ETextJustify::Right);
	EXPECT_EQ(Notes->Justification, ETextJustify::Right);

	// Progress and throbber values.
	UProgressBar* Bar = Place<UProgressBar>(FVector2D(0, 210), FVector2D(100, 10));
	Bar->SetPercent(1.5f);
	EXPECT_EQ(Bar->GetPercent(), 1.f);
	Bar->SetPercent(Nan);
	EXPECT_EQ(Bar->GetPercent(), 1.f);
	// A marquee hands the bar no fraction; switched off, the fraction comes back.
	const TSharedRef<SProgressBar> SlateBar = StaticCastSharedRef<SProgressBar>(Bar->TakeWidget());
	Bar->SetIsMarquee(true);
	EXPECT_FALSE(SlateBar->GetPercent().IsSet());
	Bar->SetIsMarquee(false);
	EXPECT_EQ(SlateBar->GetPercent(), TOptional<float>(1.f));
	UCircularThrobber* Throbber = Place<UCircularThrobber>(FVector2D(150, 210), FVector2D(32, 32));
	Throbber->SetNumberOfPieces(500);
	Throbber->SetPeriod(0.f);
	EXPECT_EQ(Throbber->NumberOfPieces, 64);
	EXPECT_EQ(Throbber->Period, 0.75f);
	TickSlate();
}

TEST_F(FUMGWrappersTest, ABordersPressGoesToTheFunctionBoundByNameWhoseReplySaysIfItIsHandled)
{
	FSlateApplication& App = FSlateApplication::Get();
	UBorder* Card = Place<UBorder>(FVector2D(20, 30), FVector2D(100, 60));
	TickSlate();
	const FPointerEvent Press(0, FVector2D(70, 60), EKeys::LeftMouseButton);
	EXPECT_FALSE(App.ProcessMouseButtonDownEvent(Press)) << "unbound, the press passes on";
	App.ProcessMouseButtonUpEvent(Press);

	Card->OnMouseButtonDownEvent.BindUFunction(Recorder, TEXT("Pressed"));
	EXPECT_TRUE(App.ProcessMouseButtonDownEvent(Press));
	App.ProcessMouseButtonUpEvent(Press);
	ASSERT_EQ(Recorder->PressedAt.Num(), 1);
	EXPECT_NEAR(Recorder->PressedAt[0].X, 50.0, 0.01) << "the handler gets the border's geometry";
	EXPECT_NEAR(Recorder->PressedAt[0].Y, 30.0, 0.01);
	Recorder->bHandlePresses = false;
	EXPECT_FALSE(App.ProcessMouseButtonDownEvent(Press)) << "its reply decides";
	App.ProcessMouseButtonUpEvent(Press);
	EXPECT_FALSE(App.ProcessMouseButtonDownEvent(FPointerEvent(0, FVector2D(200, 200), EKeys::LeftMouseButton))) << "outside the border";
	EXPECT_EQ(Recorder->PressedAt.Num(), 2);
}

TEST_F(FUMGWrappersTest, MenuAnchorsOpenTheirMenuAndTooltipsCanBeWidgets)
{
	UMenuAnchor* Anchor = Place<UMenuAnchor>(FVector2D(10, 10), FVector2D(80, 20));
	Anchor->SetContent(Label(TEXT("Menu")));
	Anchor->OnGetMenuContentEvent.BindUFunction(Recorder, FName(TEXT("MakeMenu")));
	TickSlate();
	EXPECT_FALSE(Anchor->IsOpen());
	Anchor->Open(false);
	EXPECT_TRUE(Anchor->IsOpen());
	ASSERT_NE(Recorder->Menu, nullptr);
	EXPECT_EQ(Anchor->GetMenuWidget(), Recorder->Menu);
	TickSlate();
	// A press outside the menu closes it.
	Click(FVector2D(390, 290));
	EXPECT_FALSE(Anchor->IsOpen());
	EXPECT_EQ(Anchor->GetMenuWidget(), nullptr);

	// A widget as the tooltip of another.
	UTextBlock* Tip = Label(TEXT("tip"));
	Anchor->SetToolTip(Tip);
	ASSERT_TRUE(Anchor->GetCachedWidget().IsValid());
	EXPECT_EQ(Anchor->GetCachedWidget()->GetToolTip(), Tip->GetCachedWidget());
	Anchor->SetToolTip(nullptr);
	EXPECT_EQ(Anchor->GetCachedWidget()->GetToolTip(), nullptr);
}
