// The viewport's widgets as a screen: their scale follows the user-interface settings (not the
// window's DPI factor) and clicks at their centres still hit them; a widget placed in the viewport
// by position, size, anchors and alignment; the resized event and the scene viewport's window; and
// the automation that dumps the shown tree and drives widgets by name.
#include "Components/Button.h"
#include "Components/EditableTextBox.h"
#include "Components/TextBlock.h"
#include "Dom/JsonObject.h"
#include "Dom/JsonValue.h"
#include "Engine/UserInterfaceSettings.h"
#include "HAL/FileManager.h"
#include "HAL/IConsoleManager.h"
#include "Misc/FileHelper.h"
#include "Misc/OutputDeviceMemory.h"
#include "Misc/Paths.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "Slate/SceneViewport.h"
#include "Slate/WidgetAutomation.h"
#include "UMGTestFixture.h"
#include "Widgets/Layout/SBox.h"
#include "Widgets/SOverlay.h"
#include "Widgets/SWindow.h"

#include <limits>

namespace
{
	// Sets the project's UI scale for a test and puts the settings back afterwards.
	class FScopedUIScale
	{
	public:
		FScopedUIScale(float ApplicationScale, float CurveValue)
			: Settings(GetMutableDefault<UUserInterfaceSettings>()), SavedScale(Settings->ApplicationScale), SavedCurve(Settings->UIScaleCurve.EditorCurveData)
		{
			Settings->ApplicationScale = ApplicationScale;
			Settings->UIScaleCurve.EditorCurveData.Reset();
			if (CurveValue > 0.f)
			{
				// A curve that gives CurveValue at the viewport's shortest side (300).
				Settings->UIScaleCurve.EditorCurveData.AddKey(150.f, CurveValue * 0.5f);
				Settings->UIScaleCurve.EditorCurveData.AddKey(600.f, CurveValue * 2.f);
			}
		}
		~FScopedUIScale()
		{
			Settings->ApplicationScale = SavedScale;
			Settings->UIScaleCurve.EditorCurveData = SavedCurve;
		}

	private:
		UUserInterfaceSettings* Settings;
		float SavedScale;
		FRichCurve SavedCurve;
	};

	TSharedPtr<FJsonObject> FindNode(const TSharedPtr<FJsonObject>& Node, const FString& Name)
	{
		if (!Node)
		{
			return nullptr;
		}
		if (Node->GetStringField(TEXT("name")) == Name)
		{
			return Node;
		}
		const TArray<TSharedPtr<FJsonValue>>* Children = nullptr;
		if (Node->TryGetArrayField(TEXT("children"), Children))
		{
			for (const TSharedPtr<FJsonValue>& Child : *Children)
			{
				if (TSharedPtr<FJsonObject> Found = FindNode(Child->AsObject(), Name))
				{
					return Found;
				}
			}
		}
		return nullptr;
	}

	// Every text in a node's subtree.
	void CollectTexts(const TSharedPtr<FJsonObject>& Node, TArray<FString>& Out)
	{
		FString Text;
		if (Node->TryGetStringField(TEXT("text"), Text))
		{
			Out.Add(Text);
		}
		for (const TSharedPtr<FJsonValue>& Child : Node->GetArrayField(TEXT("children")))
		{
			CollectTexts(Child->AsObject(), Out);
		}
	}

	TSharedPtr<FJsonObject> ParseDump(const FString& Json)
	{
		TSharedPtr<FJsonObject> Root;
		FJsonSerializer::Deserialize(TJsonReaderFactory<>::Create(Json), Root);
		return Root;
	}

	class FViewportScreenTest : public FUMGViewportTest
	{
	protected:
		// A password field at the viewport's bottom right, out of the form's buttons' way.
		UEditableTextBox* ShowSecretField()
		{
			UEditableTextBox* Field = NewObject<UEditableTextBox>(Test->GetGameInstance(), FName(TEXT("Secret")));
			Field->SetIsPassword(true);
			Viewport->AddViewportWidgetContent(SNew(SOverlay).Visibility(EVisibility::SelfHitTestInvisible)
				+ SOverlay::Slot().HAlign(HAlign_Right).VAlign(VAlign_Bottom)[SNew(SBox).WidthOverride(150.f).HeightOverride(30.f)[Field->TakeWidget()]],
				50);
			return Field;
		}
	};
}

TEST_F(FViewportScreenTest, WidgetsScaleWithTheSettingsAndClicksAtTheirCentresHitThem)
{
	UTestFormWidget* Form = MakeForm();
	ASSERT_TRUE(Form->AddToViewport());
	struct FCase
	{
		float ApplicationScale;
		float CurveValue;
		float WindowDPI;
		float Expected;
	};
	const FCase Cases[] = {
		{1.f, 0.f, 1.f, 1.f},
		{1.5f, 0.f, 1.f, 1.5f},
		{1.f, 0.f, 1.5f, 1.f},
		{1.5f, 0.f, 1.5f, 1.5f},
		{1.f, 1.5f, 1.f, 1.5f},
		{2.f, 0.5f, 2.f, 1.f},
	};
	int32 Clicks = 0;
	for (const FCase& C : Cases)
	{
		SCOPED_TRACE(testing::Message() << "scale " << C.ApplicationScale << " curve " << C.CurveValue << " window DPI " << C.WindowDPI);
		const FScopedUIScale Scale(C.ApplicationScale, C.CurveValue);
		Viewport->GetWindow()->SetDPIScaleFactor(C.WindowDPI);
		EXPECT_FLOAT_EQ(Viewport->GetDPIScale(), C.Expected);
		TickSlate();
		const FSlateRect Ok = Rect(Form->Ok);
		EXPECT_NEAR(Ok.GetSize().X, 120.0 * C.Expected, 0.01);
		EXPECT_NEAR(Ok.GetSize().Y, 40.0 * C.Expected, 0.01);
		EXPECT_NEAR(Ok.Left, 0.0, 0.01);
		Click(Centre(Form->Ok));
		EXPECT_EQ(Form->OkClicks, ++Clicks);
		// Just outside the button's right edge is the other button.
		Click(FVector2D(Ok.Right + 1.0, Ok.GetCenter().Y));
		EXPECT_EQ(Form->OkClicks, Clicks);
	}
	EXPECT_EQ(Form->CancelClicks, int32(UE_ARRAY_COUNT(Cases)));
	Viewport->GetWindow()->SetDPIScaleFactor(1.f);
}

TEST_F(FViewportScreenTest, AWidgetIsPlacedByPositionSizeAnchorsAndAlignment)
{
	UTestFormWidget* Form = MakeForm();
	ASSERT_TRUE(Form->AddToViewport());
	Form->SetPositionInViewport(FVector2D(100, 50));
	Form->SetDesiredSizeInViewport(FVector2D(200, 120));
	TickSlate();
	FSlateRect R = Rect(Form);
	EXPECT_NEAR(R.Left, 100.0, 0.01);
	EXPECT_NEAR(R.Top, 50.0, 0.01);
	EXPECT_NEAR(R.GetSize().X, 200.0, 0.01);
	EXPECT_NEAR(R.GetSize().Y, 120.0, 0.01);

	// Centred on the position; values that are not finite change nothing.
	Form->SetAlignmentInViewport(FVector2D(0.5, 0.5));
	const double Nan = std::numeric_limits<double>::quiet_NaN();
	Form->SetPositionInViewport(FVector2D(Nan, 1.0));
	Form->SetDesiredSizeInViewport(FVector2D(1.0, std::numeric_limits<double>::infinity()));
	TickSlate();
	R = Rect(Form);
	EXPECT_NEAR(R.GetCenter().X, 100.0, 0.01);
	EXPECT_NEAR(R.GetCenter().Y, 50.0, 0.01);

	// At a UI scale of 2 a position in pixels stays where it is; one in layout units doubles.
	const FScopedUIScale Scale(2.f, 0.f);
	Form->SetAlignmentInViewport(FVector2D(0.0, 0.0));
	Form->SetPositionInViewport(FVector2D(100, 50), true);
	TickSlate();
	EXPECT_NEAR(Rect(Form).Left, 100.0, 0.01);
	EXPECT_NEAR(Rect(Form).GetSize().X, 400.0, 0.01);
	Form->SetPositionInViewport(FVector2D(100, 50), false);
	TickSlate();
	EXPECT_NEAR(Rect(Form).Left, 200.0, 0.01);

	// Stretched anchors fill the view again.
	Form->SetAnchorsInViewport(FAnchors(0.f, 0.f, 1.f, 1.f));
	Form->SetPositionInViewport(FVector2D(0, 0));
	Form->SetDesiredSizeInViewport(FVector2D(0, 0));
	TickSlate();
	Form->SetAnchorsInViewport(FAnchors(0.f, 0.f, 1.f, 1.f));
	TickSlate();
	EXPECT_NEAR(Rect(Form).GetSize().X, 400.0, 0.01);
	EXPECT_NEAR(Rect(Form).GetSize().Y, 300.0, 0.01);
}

TEST_F(FViewportScreenTest, ResizesAreAnnouncedAndTheSceneViewportFindsItsWindow)
{
	ASSERT_NE(Viewport->GetGameViewport(), nullptr);
	EXPECT_EQ(Viewport->GetGameViewport()->FindWindow(), Viewport->GetWindow());
	EXPECT_EQ(Viewport->Viewport, Viewport->GetGameViewport());
	TArray<FIntPoint> Seen;
	const FDelegateHandle Handle = FViewport::ViewportResizedEvent.AddLambda([this, &Seen](FViewport* Resized, uint32) {
		EXPECT_EQ(Resized, Viewport->Viewport);
		Seen.Add(Resized->GetSizeXY());
	});
	Viewport->SetViewportSize(FVector2D(640, 480));
	Viewport->SetViewportSize(FVector2D(640.4, 480.9));
	const double Nan = std::numeric_limits<double>::quiet_NaN();
	Viewport->SetViewportSize(FVector2D(Nan, 100));
	Viewport->SetViewportSize(FVector2D(std::numeric_limits<double>::infinity(), 100));
	FViewport::ViewportResizedEvent.Remove(Handle);
	EXPECT_EQ(Seen, TArray<FIntPoint>({FIntPoint(640, 480)})) << "a size in the same pixels and refused sizes tell nobody";
	EXPECT_EQ(Viewport->GetWindow()->GetClientSizeInScreen(), FVector2D(640, 480));
}

TEST_F(FViewportScreenTest, TheDumpShowsWhatIsOnScreenAndNamesDriveTheWidgets)
{
	UTestFormWidget* Form = MakeForm();
	ASSERT_TRUE(Form->AddToViewport());
	UEditableTextBox* Secret = ShowSecretField();
	// Nothing painted yet: the automation lays the windows out itself.
	EXPECT_TRUE(FWidgetAutomation::Click(TEXT("Ok")));
	EXPECT_EQ(Form->OkClicks, 1);
	EXPECT_TRUE(FWidgetAutomation::Type(TEXT("Secret"), TEXT("hunter2")));
	EXPECT_EQ(Secret->GetText().ToString(), TEXT("hunter2"));

	const TSharedPtr<FJsonObject> Root = ParseDump(FWidgetAutomation::DumpWidgetTreeJson());
	ASSERT_TRUE(Root.IsValid());
	const TArray<TSharedPtr<FJsonValue>>& Windows = Root->GetArrayField(TEXT("windows"));
	ASSERT_EQ(Windows.Num(), 1);
	const TSharedPtr<FJsonObject> Ok = FindNode(Windows[0]->AsObject(), TEXT("Ok"));
	ASSERT_TRUE(Ok.IsValid());
	EXPECT_EQ(Ok->GetStringField(TEXT("class")), TEXT("Button"));
	EXPECT_EQ(Ok->GetStringField(TEXT("slate")), TEXT("SButton"));
	EXPECT_EQ(Ok->GetStringField(TEXT("visibility")), TEXT("Visible"));
	const TSharedPtr<FJsonObject> Box = Ok->GetObjectField(TEXT("geometry"));
	const FSlateRect OkRect = Rect(Form->Ok);
	EXPECT_NEAR(Box->GetNumberField(TEXT("x")), OkRect.Left, 0.01);
	EXPECT_NEAR(Box->GetNumberField(TEXT("y")), OkRect.Top, 0.01);
	EXPECT_NEAR(Box->GetNumberField(TEXT("w")), 120.0, 0.01);
	EXPECT_NEAR(Box->GetNumberField(TEXT("h")), 40.0, 0.01);
	TArray<FString> OkTexts;
	CollectTexts(Ok, OkTexts);
	EXPECT_EQ(OkTexts, TArray<FString>({TEXT("OK")}));
	// The password field shows the mask, never what was typed.
	const TSharedPtr<FJsonObject> SecretNode = FindNode(Windows[0]->AsObject(), TEXT("Secret"));
	ASSERT_TRUE(SecretNode.IsValid());
	TArray<FString> SecretTexts;
	CollectTexts(SecretNode, SecretTexts);
	EXPECT_EQ(SecretTexts, TArray<FString>({FString(FWidgetAutomation::PasswordMask)}));
	EXPECT_FALSE(FWidgetAutomation::DumpWidgetTreeJson(false).Contains(TEXT("hunter2")));

	// The console commands, as -ExecCmds= gives them.
	FOutputDeviceMemory Ar;
	UWorld* W = World();
	IConsoleManager::Get().ProcessUserConsoleInput(TEXT("UI.Click Cancel"), Ar, W);
	EXPECT_EQ(Form->CancelClicks, 1);
	IConsoleManager::Get().ProcessUserConsoleInput(TEXT("UI.Click Nothing"), Ar, W);
	EXPECT_EQ(Ar.CountMatching(TEXT("UI.Click Nothing: not done")), 1);
	const FString File = FPaths::ProjectIntermediateDir() / TEXT("WidgetDumpTest") / TEXT("dump.json");
	IConsoleManager::Get().ProcessUserConsoleInput(*(TEXT("UI.DumpWidgets file=") + File), Ar, W);
	FString Written;
	ASSERT_TRUE(FFileHelper::LoadFileToString(Written, *File));
	EXPECT_TRUE(FindNode(ParseDump(Written)->GetArrayField(TEXT("windows"))[0]->AsObject(), TEXT("Cancel")).IsValid());
	IFileManager::Get().DeleteDirectory(*FPaths::GetPath(File), false, true);

	// A console click whose widget is drawn over at its place is not done: the press would go to the
	// cover. Once the cover is gone it is done.
	TSharedRef<SBox> Cover = SNew(SBox).Visibility(EVisibility::Visible);
	Cover->Tag = TEXT("Cover");
	Viewport->AddViewportWidgetContent(Cover, 100);
	TickSlate();
	IConsoleManager::Get().ProcessUserConsoleInput(TEXT("UI.Click Cancel"), Ar, W);
	EXPECT_EQ(Ar.CountMatching(TEXT("UI.Click Cancel: not done")), 1);
	EXPECT_EQ(Form->CancelClicks, 1);
	Viewport->RemoveViewportWidgetContent(Cover);
	TickSlate();
	IConsoleManager::Get().ProcessUserConsoleInput(TEXT("UI.Click Cancel"), Ar, W);
	EXPECT_EQ(Form->CancelClicks, 2);

	// Widgets that are not shown are not found.
	Form->Cancel->SetVisibility(ESlateVisibility::Collapsed);
	EXPECT_FALSE(FWidgetAutomation::Click(TEXT("Cancel")));
	Form->RemoveFromParent();
	EXPECT_FALSE(FWidgetAutomation::Click(TEXT("Ok")));
	EXPECT_EQ(Form->OkClicks, 1);
}
