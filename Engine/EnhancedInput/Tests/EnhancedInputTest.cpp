// Enhanced input through a player: injected values and pressed keys reach bound actions through
// mapping contexts, modifiers, triggers, priorities and consumption.
#include "EnhancedInputTestTypes.h"

#include "EnhancedInputSubsystems.h"
#include "EnhancedPlayerInput.h"
#include "Engine/GameInstance.h"
#include "Engine/GameViewportClient.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/PlayerController.h"
#include "InputMappingContext.h"
#include "Tests/EngineTestFixture.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
	// Runs the input path from end to end. The fixture builds a world with a logged-in local
	// player and a possessed pawn whose bindings record the events they receive. Each test then
	// injects values or key presses and calls Frame() to process one input step, after which it
	// compares the pawn's log or the values caught by its own lambdas with what it expects. Events
	// arrive only while a frame is processed, so the number and order of Frame() calls are part of
	// what is tested. Actions and contexts are created in memory, except in the last test, which
	// loads the project's own.
	class FInputTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			FTestWorld::FOptions Options;
			Options.bBeginPlay = false;
			Test = std::make_unique<FTestWorld>(Options);
			UWorld* World = Test->GetWorld();
			AGameModeBase* GameMode = World->GetAuthGameMode();
			if (GameMode == nullptr)
			{
				GameMode = World->SpawnActor<AGameModeBase>();
			}
			// With no default pawn class, login has no pawn of its own to provide, and the
			// AInputTestPawn possessed below is the one receiving input.
			GameMode->DefaultPawnClass = nullptr;
			FString Error;
			GameMode->InitGame(TEXT("TestMap"), TEXT(""), Error);
			UGameInstance* GI = Test->GetGameInstance();
			UGameViewportClient* Viewport = NewObject<UGameViewportClient>(GI);
			Viewport->Init(*GI->GetWorldContext(), GI);
			LocalPlayer = NewObject<ULocalPlayer>(GI);
			GI->AddLocalPlayer(LocalPlayer, 0);
			// PlayerAdded runs only if adding the player to the game instance has not already
			// produced the subsystem, so the player is not set up twice.
			if (LocalPlayer->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>() == nullptr)
			{
				LocalPlayer->PlayerAdded(Viewport, 0);
			}
			PC = GameMode->Login(LocalPlayer, ROLE_SimulatedProxy, TEXT(""), TEXT(""), FUniqueNetIdRepl(), Error);
			// A fatal failure in SetUp makes gtest skip the test body, so the tests can use PC,
			// Subsystem and Pawn without checking them again.
			ASSERT_NE(PC, nullptr) << TCHAR_TO_UTF8(*Error);
			PC->SetPlayer(LocalPlayer);
			GameMode->PostLogin(PC);
			Subsystem = LocalPlayer->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>();
			ASSERT_NE(Subsystem, nullptr);
			ASSERT_NE(Subsystem->GetPlayerInput(), nullptr);

			Action = NewObject<UInputAction>();
			Action->ValueType = EInputActionValueType::Axis1D;
			Pawn = World->SpawnActor<AInputTestPawn>();
			// Action has to be set before Possess: the pawn's SetupPlayerInputComponent returns
			// without binding anything while Action is null, and the log would then stay empty.
			Pawn->Action = Action;
			PC->Possess(Pawn);
		}

		// One unpaused input step of 1/60 s.
		void Frame() { PC->ProcessPlayerInput(1.0f / 60.0f, false); }

		std::unique_ptr<FTestWorld> Test;
		ULocalPlayer* LocalPlayer = nullptr;
		APlayerController* PC = nullptr;
		UEnhancedInputLocalPlayerSubsystem* Subsystem = nullptr;
		UInputAction* Action = nullptr;
		AInputTestPawn* Pawn = nullptr;
	};
}

TEST_F(FInputTest, InjectedValuesReachBoundActions)
{
	ASSERT_NE(Cast<UEnhancedInputComponent>(Pawn->InputComponent), nullptr);
	// An injected value counts for the next frame only, so holding an input means injecting again
	// before each Frame(). The values 0.5, 0.25 and 0.75 are exact in binary, which is why floats
	// can be compared with EXPECT_EQ.
	Subsystem->InjectInputForAction(Action, FInputActionValue(0.5f));
	Frame();
	EXPECT_EQ(Pawn->Log, (TArray<FString>{TEXT("Started"), TEXT("Triggered")}));
	EXPECT_EQ(Pawn->LastValue.Get<float>(), 0.5f);
	// The 2 is the extra argument given when OnBegin was bound, and NamedValues is filled by the
	// binding made through a function name.
	EXPECT_EQ(Pawn->BeginIds, (TArray<int32>{2}));
	EXPECT_EQ(Pawn->NamedValues, (TArray<float>{0.5f}));

	// Held: triggered again, not started again.
	Subsystem->InjectInputForAction(Action, FInputActionValue(0.25f));
	Frame();
	EXPECT_EQ(Pawn->Log.Num(), 3);
	EXPECT_EQ(Pawn->Log.Last(), TEXT("Triggered"));
	EXPECT_EQ(Pawn->LastValue.Get<float>(), 0.25f);

	// No injection: the action completes, once.
	Frame();
	EXPECT_EQ(Pawn->Log.Last(), TEXT("Completed"));
	EXPECT_EQ(Pawn->CompletedEvent, ETriggerEvent::Completed);
	Frame();
	// Started, Triggered, Triggered and Completed make four entries; a second idle frame adds
	// none.
	EXPECT_EQ(Pawn->Log.Num(), 4);

	// A trigger given with the injection decides: Pressed fires only in the first frame.
	UInputTriggerPressed* Pressed = NewObject<UInputTriggerPressed>();
	// The same Pressed object goes with both injections, so its LastValue carries over. The first
	// frame goes from 0 to 1 and fires; the second sees 1 after 1, does not fire, and the action
	// completes although a value was injected.
	Subsystem->InjectInputForAction(Action, FInputActionValue(1.0f), {}, {Pressed});
	Frame();
	Subsystem->InjectInputForAction(Action, FInputActionValue(1.0f), {}, {Pressed});
	Frame();
	EXPECT_EQ(Pawn->Log, (TArray<FString>{TEXT("Started"), TEXT("Triggered"), TEXT("Triggered"), TEXT("Completed"), TEXT("Started"),
							 TEXT("Triggered"), TEXT("Completed")}));
}

TEST_F(FInputTest, KeysDriveActionsThroughModifiers)
{
	UInputAction* Move = NewObject<UInputAction>();
	Move->ValueType = EInputActionValueType::Axis2D;
	UInputMappingContext* Context = NewObject<UInputMappingContext>();
	Context->MapKey(Move, EKeys::W).Modifiers.Add(NewObject<UInputModifierSwizzleAxis>(Context));
	// S refers to an element of the context's array, so it is filled before the next MapKey, which
	// may move the elements.
	FEnhancedActionKeyMapping& S = Context->MapKey(Move, EKeys::S);
	S.Modifiers.Add(NewObject<UInputModifierSwizzleAxis>(Context));
	// Modifiers run in the order added: a pressed S starts as (1, 0), the swizzle makes it (0, 1)
	// and the negation (0, -1).
	S.Modifiers.Add(NewObject<UInputModifierNegate>(Context));
	Context->MapKey(Move, EKeys::D);
	Context->MapKey(Move, EKeys::A).Modifiers.Add(NewObject<UInputModifierNegate>(Context));
	Context->MapKey(Action, EKeys::SpaceBar);

	UEnhancedInputComponent* Input = Cast<UEnhancedInputComponent>(Pawn->InputComponent);
	ASSERT_NE(Input, nullptr);
	FVector2D Moved = FVector2D::ZeroVector;
	Input->BindActionLambda(Move, ETriggerEvent::Triggered, [&Moved](const FInputActionInstance& I) { Moved = I.GetValue().Get<FVector2D>(); });

	Subsystem->AddMappingContext(Context, 0);
	EXPECT_TRUE(Subsystem->HasMappingContext(Context));
	EXPECT_EQ(Subsystem->QueryKeysMappedToAction(Move).Num(), 4);
	UPlayerInput* Keys = PC->PlayerInput;
	Keys->InjectKeyPress(EKeys::W);
	Keys->InjectKeyPress(EKeys::A);
	Frame();
	// W gives (0, 1) and A gives (-1, 0). The default accumulation keeps the largest magnitude per
	// axis, hence (-1, 1).
	EXPECT_EQ(Moved, FVector2D(-1, 1));
	Keys->InjectKeyRelease(EKeys::W);
	Keys->InjectKeyPress(EKeys::S);
	Frame();
	// A was never released and still supplies X = -1, while S replaces W on Y.
	EXPECT_EQ(Moved, FVector2D(-1, -1));

	// Bindings of the pawn's action through a key.
	Keys->InjectKeyPress(EKeys::SpaceBar);
	Frame();
	EXPECT_EQ(Pawn->Log, (TArray<FString>{TEXT("Started"), TEXT("Triggered")}));
	EXPECT_EQ(Pawn->LastValue.Get<float>(), 1.0f);
	Keys->InjectKeyRelease(EKeys::SpaceBar);
	Frame();
	EXPECT_EQ(Pawn->Log.Last(), TEXT("Completed"));

	// Without mappings the keys do nothing.
	Subsystem->ClearAllMappings();
	Keys->InjectKeyPress(EKeys::SpaceBar);
	Frame();
	// The three entries are those of the earlier press and release of the space bar.
	EXPECT_EQ(Pawn->Log.Num(), 3);
	EXPECT_FALSE(Subsystem->HasMappingContext(Context));
}

TEST_F(FInputTest, PrioritiesConsumeAndHeldKeysWaitForRelease)
{
	UInputAction* Other = NewObject<UInputAction>();
	Other->ValueType = EInputActionValueType::Boolean;
	UInputMappingContext* Low = NewObject<UInputMappingContext>();
	Low->MapKey(Action, EKeys::E);
	UInputMappingContext* High = NewObject<UInputMappingContext>();
	// Other keeps the default bConsumeInput = true, which is what hides E from the mapping in Low.
	High->MapKey(Other, EKeys::E);
	int32 OtherStarted = 0;
	Cast<UEnhancedInputComponent>(Pawn->InputComponent)->BindActionLambda(Other, ETriggerEvent::Started, [&OtherStarted](const FInputActionInstance&) { ++OtherStarted; });

	Subsystem->AddMappingContext(Low, 0);
	Subsystem->AddMappingContext(High, 5);
	int32 Priority = 0;
	ASSERT_TRUE(Subsystem->HasMappingContext(High, Priority));
	EXPECT_EQ(Priority, 5);
	UPlayerInput* Keys = PC->PlayerInput;
	Frame();
	Keys->InjectKeyPress(EKeys::E);
	Frame();
	EXPECT_EQ(OtherStarted, 1);
	EXPECT_TRUE(Pawn->Log.IsEmpty()); // the higher context consumed E

	// The key is held while the mappings change: the lower context sees it only after a release.
	Subsystem->RemoveMappingContext(High);
	Frame();
	EXPECT_TRUE(Pawn->Log.IsEmpty());
	// The release gets a frame of its own, so that E is seen as up before it is pressed again.
	Keys->InjectKeyRelease(EKeys::E);
	Frame();
	Keys->InjectKeyPress(EKeys::E);
	Frame();
	EXPECT_EQ(Pawn->Log, (TArray<FString>{TEXT("Started"), TEXT("Triggered")}));
}

TEST_F(FInputTest, MappingTriggersShapeTheEvents)
{
	UInputMappingContext* Context = NewObject<UInputMappingContext>();
	FEnhancedActionKeyMapping& Mapping = Context->MapKey(Action, EKeys::R);
	Mapping.Triggers.Add(NewObject<UInputTriggerReleased>(Context));
	Subsystem->AddMappingContext(Context, 0, FModifyContextOptions());
	Frame();
	UPlayerInput* Keys = PC->PlayerInput;
	Keys->InjectKeyPress(EKeys::R);
	Frame();
	// Released: in progress while held (Started), fires when let go, then completes.
	EXPECT_EQ(Pawn->Log, (TArray<FString>{TEXT("Started")}));
	// A second held frame leaves the trigger in progress. The pawn binds no Ongoing event, so the
	// log still holds only Started.
	Frame();
	Keys->InjectKeyRelease(EKeys::R);
	Frame();
	EXPECT_EQ(Pawn->Log, (TArray<FString>{TEXT("Started"), TEXT("Triggered")}));
	Frame();
	EXPECT_EQ(Pawn->Log.Last(), TEXT("Completed"));

	// A value binding reads the action every frame.
	UEnhancedInputComponent* Input = Cast<UEnhancedInputComponent>(Pawn->InputComponent);
	// The action must be registered with BindActionValue before GetBoundActionValue is asked for
	// its value.
	Input->BindActionValue(Action);
	Subsystem->InjectInputForAction(Action, FInputActionValue(0.75f));
	Frame();
	EXPECT_EQ(Input->GetBoundActionValue(Action).Get<float>(), 0.75f);
}

TEST_F(FInputTest, ProjectMappingContextDrivesItsActions)
{
	UInputMappingContext* Context = LoadObject<UInputMappingContext>(nullptr, TEXT("/Game/Input/MC_Input"));
	ASSERT_NE(Context, nullptr);
	UInputAction* Forward = LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/IA_MoveForward"));
	ASSERT_NE(Forward, nullptr);
	// Every mapping of the project's context names a known action and key.
	for (const FEnhancedActionKeyMapping& Mapping : Context->GetMappings())
	{
		EXPECT_NE(Mapping.Action, nullptr);
		EXPECT_TRUE(Mapping.Key.IsValid()) << TCHAR_TO_UTF8(*Mapping.Key.ToString());
	}
	// A lower bound, so mappings can be added to the project's context without changing the test.
	EXPECT_GE(Context->GetMappings().Num(), 30);
	EXPECT_NE(LoadObject<UInputAction>(nullptr, TEXT("/Game/Input/SpaceMouse/IA_SpaceMouse_Rotate")), nullptr);

	float Value = 0.0f;
	Cast<UEnhancedInputComponent>(Pawn->InputComponent)->BindActionLambda(Forward, ETriggerEvent::Triggered, [&Value](const FInputActionInstance& I) {
		Value = I.GetValue().Get<float>();
	});
	Subsystem->ClearAllMappings();
	Subsystem->AddMappingContext(Context, 0);
	Frame();
	PC->PlayerInput->InjectKeyPress(EKeys::S);
	Frame();
	// Value starts at 0, so -1 shows both that the binding ran and that the context turns S into
	// backward movement on the forward action.
	EXPECT_EQ(Value, -1.0f);
}
