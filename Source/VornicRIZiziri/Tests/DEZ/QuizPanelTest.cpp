// The quiz panel's pointers: a hit on its page is taken for the pointer's widget interaction, a
// press and release click what is under it as the device clicks (on release only on touch screens,
// never pressed on iOS), and a gaze dwelling two seconds on one element triggers once.
#include "../SceneNodes/NodeTestWorld.h"
#include "QuizClickCounter.h"

#include "Characters/VornicCommonCharacter.h"
#include "Components/Button.h"
#include "Components/WidgetComponent.h"
#include "Components/WidgetInteractionComponent.h"
#include "DEZ/Quiz/VornicQuestionList.h"
#include "DEZ/Quiz/VornicQuizNode.h"
#include "DEZ/VornicxAPI.h"
#include "Engine/HitResult.h"
#include "Framework/Application/SlateApplication.h"
#include "GUI/Quiz/VornicQuizGUIActor.h"
#include "GUI/Quiz/VornicQuizStartFinishPage.h"
#include "GUI/Quiz/VornicQuizWidget.h"
#include "Layout/WidgetPath.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace
{
	using VornicNodeTests::FNodeTest;

	class FQuizPanelTest : public FNodeTest
	{
	protected:
		void SetUp() override
		{
			bOwnSlate = !FSlateApplication::IsInitialized();
			if (bOwnSlate)
			{
				FSlateApplication::Create();
			}
			FNodeTest::SetUp();
			AVornicQuizGUIActor::ResetDwell();
			// Statements go nowhere.
			FVornicxAPI::Get().ShutDownxAPI();
			Quiz = Spawn<AVornicQuizNode>(TEXT("Quiz"));
			Quiz->PanelSize = FVector2f(2.0f, 1.0f);
			UVornicQuestionList* List = NewObject<UVornicQuestionList>(Quiz);
			List->Title = TEXT("Valves");
			List->Type = TEXT("Quiz");
			List->Style = MakeShared<FQuizStyle>();
			UVornicQuestion* Question = NewObject<UVornicQuestion>(List);
			Question->ID = TEXT("q1");
			Question->Text = TEXT("Which valve?");
			Question->Type = EQuestionType::eMULTI_CHOICE;
			for (const TCHAR* Text : {TEXT("Gate"), TEXT("Ball")})
			{
				UVornicTextAnswer* Answer = NewObject<UVornicTextAnswer>(Question);
				Answer->Text = Text;
				Question->Options.Add(Answer);
			}
			List->Questions.Add(Question->ID, Question);
			Quiz->QuizData = List;
			Quiz->FinalizeLoad();
			Panel = Quiz->QuizGUIActor;
			ASSERT_NE(Panel, nullptr);
			Widget = Panel->GetQuizWidget();
			ASSERT_NE(Widget, nullptr);
			Widget->NativeConstruct();
			Panel->ShowQuiz(true);

			User = World->GetWorld()->SpawnActor<AVornicCommonCharacter>();
			ASSERT_NE(User, nullptr);
			World->LocalController->Possess(User);
			User->SetWidgetInteractionActive(true, 0);
			Counter = NewObject<UQuizClickCounter>(GetTransientPackage());
			Counter->AddToRoot();
			Widget->StartPage->StartBtn->OnClicked.AddDynamic(Counter, &UQuizClickCounter::OnClicked);
			World->TickFor(0.1f);
		}
		void TearDown() override
		{
			if (Counter)
			{
				Counter->RemoveFromRoot();
			}
			FNodeTest::TearDown();
			if (bOwnSlate)
			{
				FSlateApplication::Shutdown();
			}
		}

		FHitResult HitAt(const FVector2D& Local) const
		{
			UWidgetComponent* Component = Panel->QuizWidgetComponent;
			FHitResult Hit;
			Hit.Component = Component;
			Hit.bBlockingHit = true;
			Hit.ImpactPoint = Hit.Location = Component->GetWorldLocationOfLocalPoint(Local);
			Hit.TraceStart = Hit.Location + 100.0 * Component->GetForwardVector();
			Hit.TraceEnd = Hit.Location - 100.0 * Component->GetForwardVector();
			return Hit;
		}
		// A point of the panel over the start button, found by tracing the panel's widgets.
		TOptional<FHitResult> OnStartButton() const
		{
			const TSharedPtr<SWidget> Button = Widget->StartPage->StartBtn->GetCachedWidget();
			const FVector2D Draw = Panel->QuizWidgetComponent->GetDrawSize();
			for (double Y = 2.0; Y < Draw.Y; Y += 8.0)
			{
				for (double X = 2.0; X < Draw.X; X += 8.0)
				{
					const FHitResult Hit = HitAt(FVector2D(X, Y));
					FWidgetPath Path;
					AVornicGUIActor::TraceWidgetPath(Hit, Panel->QuizWidgetComponent, Path);
					if (Button && Path.ContainsWidget(Button.Get()))
					{
						return Hit;
					}
				}
			}
			return {};
		}
		// A press and a release of pointer 0 over the hit, frames between them as a hand gives.
		void Click(const FHitResult& Hit)
		{
			ASSERT_TRUE(Panel->OnGUIHit(Hit, 0));
			World->TickFor(0.05f);
			Panel->OnPress(0);
			World->TickFor(0.05f);
			Panel->OnRelease(0);
			World->TickFor(0.05f);
		}

		bool bOwnSlate = false;
		AVornicQuizNode* Quiz = nullptr;
		AVornicQuizGUIActor* Panel = nullptr;
		UVornicQuizWidget* Widget = nullptr;
		AVornicCommonCharacter* User = nullptr;
		UQuizClickCounter* Counter = nullptr;
	};
}

namespace
{
	struct FDeviceCase
	{
		const char* Name;
		EOSPlatform Platform;
		EDeviceCategory Category;
		// Clicks of the start button by one press and release over it.
		int32 Clicks;
	};

	void PrintTo(const FDeviceCase& Case, std::ostream* Out)
	{
		*Out << Case.Name;
	}

	class FQuizPanelDeviceTest : public FQuizPanelTest, public testing::WithParamInterface<FDeviceCase>
	{
	};
}

TEST_P(FQuizPanelDeviceTest, APressAndReleaseClickAsTheDeviceClicks)
{
	const TOptional<FHitResult> OnStart = OnStartButton();
	ASSERT_TRUE(OnStart.IsSet());
	FDeviceData& Device = World->LocalController->DeviceData;
	Device.Platform = GetParam().Platform;
	Device.DeviceCategory = GetParam().Category;
	Click(*OnStart);
	EXPECT_EQ(Counter->Clicks, GetParam().Clicks);
}

// Touch screens click on release; iOS presses nothing itself; a phone headset presses as a hand.
INSTANTIATE_TEST_SUITE_P(Devices, FQuizPanelDeviceTest,
	testing::Values(FDeviceCase{"Desktop", EOSPlatform::eLinux, EDeviceCategory::eDesktopComputer, 1},
		FDeviceCase{"AndroidPhone", EOSPlatform::eAndroid, EDeviceCategory::eTouchScreen, 1},
		FDeviceCase{"AndroidHeadset", EOSPlatform::eAndroid, EDeviceCategory::eStandaloneHMD, 1},
		FDeviceCase{"IPhone", EOSPlatform::eIOS, EDeviceCategory::eTouchScreen, 1},
		FDeviceCase{"IOSWithoutTouch", EOSPlatform::eIOS, EDeviceCategory::eDesktopComputer, 0}),
	[](const testing::TestParamInfo<FDeviceCase>& Info) { return std::string(Info.param.Name); });

TEST_F(FQuizPanelTest, HitsElsewhereAndPointersThatLeftPressNothing)
{
	const TOptional<FHitResult> OnStart = OnStartButton();
	ASSERT_TRUE(OnStart.IsSet());
	FHitResult Elsewhere = *OnStart;
	Elsewhere.Component = nullptr;
	EXPECT_FALSE(Panel->OnGUIHit(Elsewhere, 0));
	Panel->OnPress(0);
	Panel->OnRelease(0);
	World->TickFor(0.05f);
	EXPECT_EQ(Counter->Clicks, 0);
	// Once the pointer left, its press and release do nothing.
	ASSERT_TRUE(Panel->OnGUIHit(*OnStart, 0));
	World->TickFor(0.05f);
	Panel->EndGUIHit(0);
	Panel->OnPress(0);
	Panel->OnRelease(0);
	World->TickFor(0.05f);
	EXPECT_EQ(Counter->Clicks, 0);
	// Still over it, the click lands.
	Click(*OnStart);
	EXPECT_EQ(Counter->Clicks, 1);
}

TEST_F(FQuizPanelTest, AGazeDwellingTwoSecondsOnAnElementTriggersOnce)
{
	const TOptional<FHitResult> OnStart = OnStartButton();
	ASSERT_TRUE(OnStart.IsSet());
	// Nothing hovered: no progress.
	EXPECT_EQ(Panel->GetInteractionProgress(0.5f), 0.0f);
	ASSERT_TRUE(Panel->OnGUIHit(*OnStart, 0));
	World->TickFor(0.05f);
	ASSERT_NE(Widget->GetHoveredElement(), nullptr);
	// Half a second's worth each poll: a quarter of the way each time, past 1 after two seconds.
	const float Expected[] = {0.25f, 0.5f, 0.75f, 1.0f, 1.25f};
	for (const float Progress : Expected)
	{
		EXPECT_FLOAT_EQ(Panel->GetInteractionProgress(0.5f), Progress);
	}
	// Done: while the gaze stays, it does not count again.
	EXPECT_EQ(Panel->GetInteractionProgress(0.5f), 0.0f);
	EXPECT_EQ(Panel->GetInteractionProgress(0.5f), 0.0f);

	// A release ends the hover: no progress until the next hit, which starts from 0.
	Panel->OnRelease(0);
	EXPECT_EQ(Panel->GetInteractionProgress(0.5f), 0.0f);
	ASSERT_TRUE(Panel->OnGUIHit(*OnStart, 0));
	World->TickFor(0.05f);
	EXPECT_FLOAT_EQ(Panel->GetInteractionProgress(0.5f), 0.25f);
}

TEST_F(FQuizPanelTest, ThePanelFloatsOverItsNodeByTheNodesHeightAndThreeQuartersOfItsOwn)
{
	AVornic3DObjectNode* Tall = Spawn<AVornic3DObjectNode>(TEXT("Tall"));
	Tall->GetRootComponent()->SetMobility(EComponentMobility::Movable);
	Tall->SetActorLocation(FVector(30.0, -40.0, 5.0));
	MakeSolidBox(Tall);
	const FBox Box = Tall->GetOverallBoundingBox();
	ASSERT_TRUE(Box.IsValid);
	ASSERT_NEAR(Box.Max.Z - Box.Min.Z, 20.0, 1e-6);
	ASSERT_TRUE(Box.GetCenter().Equals(FVector(30.0, -40.0, 5.0), 1e-6));
	FVector Origin;
	FVector Extent;
	Panel->GetActorBounds(true, Origin, Extent, false);
	ASSERT_GT(Extent.Z, 0.0);

	// A static panel does not move; the quiz node makes it movable while it places it.
	Panel->QuizWidgetComponent->SetMobility(EComponentMobility::Movable);
	Panel->SetQuizOwner(Tall);
	// Centred over the box, lifted by its height and three quarters of the panel's own height.
	const FVector At = Panel->QuizWidgetComponent->GetComponentLocation();
	EXPECT_NEAR(At.X, Box.GetCenter().X, 1e-6);
	EXPECT_NEAR(At.Y, Box.GetCenter().Y, 1e-6);
	EXPECT_NEAR(At.Z, Box.GetCenter().Z + 20.0 + 0.75 * (2.0 * Extent.Z), 1e-6);
	EXPECT_EQ(Panel->OwnerNode, Tall);
	EXPECT_EQ(Panel->GetActorRelativeScale3D(), FVector(0.15));
}
