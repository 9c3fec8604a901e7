// Action values, modifiers and triggers on their own (without a player).
#include "InputAction.h"
#include "Engine/ContentRegistry.h"
#include "InputMappingContext.h"
#include "Templates/Casts.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

// Checks the input building blocks directly, with no world or player. Values go straight into
// modifiers through ModifyRaw and into triggers through UpdateState, with a null player input.
// RunTrigger stands in for the frame loop and carries each value over as the trigger's LastValue.
// The last two tests cover contexts as containers of mappings, first built in code and then loaded
// from text descriptions.
TEST(EnhancedInputValues, TypesKeepTheirDimensions)
{
	const FInputActionValue Button(true);
	EXPECT_EQ(Button.GetValueType(), EInputActionValueType::Boolean);
	EXPECT_TRUE(Button.Get<bool>());
	EXPECT_FALSE(FInputActionValue(false).Get<bool>());

	const FInputActionValue Axis2D(EInputActionValueType::Axis2D, FVector(1, 2, 3));
	EXPECT_EQ(Axis2D.Get<FVector2D>(), FVector2D(1, 2));
	EXPECT_EQ(Axis2D.Get<FVector>().Z, 0.0); // dropped for a 2D value
	EXPECT_EQ(Axis2D[1], 2.0);
	EXPECT_EQ(Axis2D[5], 0.0);
	EXPECT_EQ(FInputActionValue(0.25f).Get<float>(), 0.25f);
	FInputActionValue Sum(0.5f);
	// Adding keeps the wider of the two types: Axis1D plus Axis2D becomes Axis2D, with X = 0.5 +
	// 0.25 and Y = 0 + 1.
	Sum += FInputActionValue(FVector2D(0.25, 1));
	EXPECT_EQ(Sum.GetValueType(), EInputActionValueType::Axis2D);
	EXPECT_EQ(Sum.Get<FVector2D>(), FVector2D(0.75, 1));
}

TEST(EnhancedInputValues, ModifiersChangeTheValue)
{
	const FInputActionValue One(EInputActionValueType::Axis2D, FVector(1, 0, 0));
	UInputModifierSwizzleAxis* Swizzle = NewObject<UInputModifierSwizzleAxis>();
	EXPECT_EQ(Swizzle->ModifyRaw(nullptr, One, 0.f).Get<FVector2D>(), FVector2D(0, 1));
	Swizzle->Order = EInputAxisSwizzle::ZXY;
	// For ZXY the result takes its X from Z, its Y from X and its Z from Y, so (1, 2, 3) becomes
	// (3, 1, 2).
	EXPECT_EQ(Swizzle->ModifyRaw(nullptr, FInputActionValue(FVector(1, 2, 3)), 0.f).Get<FVector>(), FVector(3, 1, 2));

	UInputModifierNegate* Negate = NewObject<UInputModifierNegate>();
	EXPECT_EQ(Negate->ModifyRaw(nullptr, FInputActionValue(FVector(1, -2, 3)), 0.f).Get<FVector>(), FVector(-1, 2, -3));
	Negate->bY = false;
	EXPECT_EQ(Negate->ModifyRaw(nullptr, FInputActionValue(FVector(1, -2, 3)), 0.f).Get<FVector>(), FVector(-1, -2, -3));

	UInputModifierDeadZone* Dead = NewObject<UInputModifierDeadZone>();
	Dead->Type = EDeadZoneType::Axial;
	const FInputActionValue Small(0.1f);
	EXPECT_EQ(Dead->ModifyRaw(nullptr, Small, 0.f).Get<float>(), 0.0f);
	// The sign is kept and the magnitude rescaled between the thresholds 0.2 and 1: (0.6 - 0.2) /
	// (1 - 0.2) = 0.5.
	EXPECT_NEAR(Dead->ModifyRaw(nullptr, FInputActionValue(-0.6f), 0.f).Get<float>(), -0.5f, 1e-6);
	EXPECT_EQ(Dead->ModifyRaw(nullptr, FInputActionValue(1.5f), 0.f).Get<float>(), 1.0f);
	Dead->Type = EDeadZoneType::Radial;
	const FVector2D Radial = Dead->ModifyRaw(nullptr, FInputActionValue(FVector2D(0.36, 0.48)), 0.f).Get<FVector2D>(); // length 0.6
	// The radial zone rescales the length from 0.6 to 0.5 and keeps the direction (0.6, 0.8),
	// giving (0.3, 0.4).
	EXPECT_NEAR(Radial.X, 0.3, 1e-6);
	EXPECT_NEAR(Radial.Y, 0.4, 1e-6);

	UInputModifierScalar* Scalar = NewObject<UInputModifierScalar>();
	Scalar->Scalar = FVector(2, 3, 4);
	EXPECT_EQ(Scalar->ModifyRaw(nullptr, FInputActionValue(FVector2D(1, 1)), 0.f).Get<FVector2D>(), FVector2D(2, 3));
	// Scaling a button by 2 leaves a magnitude other than zero, so it still reads as true.
	EXPECT_TRUE(Scalar->ModifyRaw(nullptr, FInputActionValue(true), 0.f).Get<bool>());
}

namespace
{
	// Runs a trigger over a series of values the way the player input does (LastValue kept).
	TArray<ETriggerState> RunTrigger(UInputTrigger* Trigger, std::initializer_list<float> Values, float Dt = 0.1f)
	{
		TArray<ETriggerState> Out;
		for (float V : Values)
		{
			const FInputActionValue Value(V);
			Out.Add(Trigger->UpdateState(nullptr, Value, Dt));
			// Stored only after the update: set earlier, it would equal the current value, and
			// Pressed could not see a change from released to pressed.
			Trigger->LastValue = Value;
		}
		return Out;
	}
	constexpr ETriggerState N = ETriggerState::None;
	constexpr ETriggerState O = ETriggerState::Ongoing;
	constexpr ETriggerState T = ETriggerState::Triggered;
}

TEST(EnhancedInputValues, TriggersFollowPressAndRelease)
{
	// The 0.4 lies below the default actuation threshold of 0.5, so it counts as released.
	EXPECT_EQ(RunTrigger(NewObject<UInputTriggerDown>(), {0, 1, 1, 0.4f, 0}), (TArray<ETriggerState>{N, T, T, N, N}));
	EXPECT_EQ(RunTrigger(NewObject<UInputTriggerPressed>(), {0, 1, 1, 0, 1}), (TArray<ETriggerState>{N, T, N, N, T}));
	EXPECT_EQ(RunTrigger(NewObject<UInputTriggerReleased>(), {0, 1, 1, 0, 0}), (TArray<ETriggerState>{N, O, O, T, N}));

	UInputTriggerHold* Hold = NewObject<UInputTriggerHold>();
	Hold->HoldTimeThreshold = 0.25f;
	// With steps of 0.1 s the held time runs 0.1, 0.2, 0.3, 0.4, and the third update is the first
	// to reach 0.25.
	EXPECT_EQ(RunTrigger(Hold, {1, 1, 1, 1, 0}), (TArray<ETriggerState>{O, O, T, T, N}));
	Hold->bIsOneShot = true;
	// The same object is used again; the closing 0 of the previous run ended that hold, so timing
	// starts afresh. One-shot then reports None after the single firing, even though the input is
	// still held.
	EXPECT_EQ(RunTrigger(Hold, {1, 1, 1, 1, 0}), (TArray<ETriggerState>{O, O, T, N, N}));

	UInputTriggerTap* Tap = NewObject<UInputTriggerTap>();
	EXPECT_EQ(RunTrigger(Tap, {1, 0}), (TArray<ETriggerState>{O, T}));
	// The second update already brings the held time to the 0.2 s limit, so the tap is given up
	// there and the later release does not fire.
	EXPECT_EQ(RunTrigger(Tap, {1, 1, 1, 0}), (TArray<ETriggerState>{O, N, N, N})); // held past 0.2 s
}

TEST(EnhancedInputValues, MappingContextsMapAndUnmap)
{
	UInputAction* Move = NewObject<UInputAction>();
	UInputAction* Jump = NewObject<UInputAction>();
	UInputMappingContext* Context = NewObject<UInputMappingContext>();
	FEnhancedActionKeyMapping& W = Context->MapKey(Move, EKeys::W);
	// W refers into the context's array and is used before the next MapKey, which may move the
	// elements.
	W.Modifiers.Add(NewObject<UInputModifierSwizzleAxis>(Context));
	Context->MapKey(Move, EKeys::S);
	Context->MapKey(Jump, EKeys::SpaceBar);
	ASSERT_EQ(Context->GetMappings().Num(), 3);
	EXPECT_EQ(Context->GetMappings()[0].Modifiers.Num(), 1);
	Context->UnmapKey(Move, EKeys::SpaceBar); // not mapped that way: nothing changes
	EXPECT_EQ(Context->GetMappings().Num(), 3);
	Context->UnmapAllKeysFromAction(Move);
	ASSERT_EQ(Context->GetMappings().Num(), 1);
	EXPECT_EQ(Context->GetMappings()[0].Key, EKeys::SpaceBar);
}

TEST(EnhancedInputValues, ActionsAndContextsLoadFromDescriptions)
{
	FContentRegistry& Registry = FContentRegistry::Get();
	ASSERT_TRUE(Registry.AddDescriptionFromText(TEXT("Type = InputAction\nPath = /Game/Tests/IA_TestMove\nValueType = Axis2D\n"
													 "ConsumeInput = false\nTrigger = Hold(0.5, OneShot)\nModifier = DeadZone(0.25, 1, Axial)\n"),
		TEXT("IA_TestMove.asset")));
	// Four mappings are described, the last two with an action that does not exist and a key name
	// that is not known.
	ASSERT_TRUE(Registry.AddDescriptionFromText(TEXT("Type = InputMappingContext\nPath = /Game/Tests/MC_Test\n"
													 "[Mapping]\nAction = /Game/Tests/IA_TestMove\nKey = W\nModifier = Swizzle\n"
													 "[Mapping]\nAction = /Game/Tests/IA_TestMove\nKey = S\nModifier = Swizzle(YXZ)\nModifier = Negate(Y)\nTrigger = Pressed\n"
													 "[Mapping]\nAction = /Game/Tests/IA_Missing\nKey = Q\n"
													 "[Mapping]\nAction = /Game/Tests/IA_TestMove\nKey = NotAKey\n"),
		TEXT("MC_Test.asset")));

	UInputMappingContext* Context = Cast<UInputMappingContext>(Registry.LoadAsset(TEXT("/Game/Tests/MC_Test")));
	ASSERT_NE(Context, nullptr);
	// Mappings of unknown actions or keys are skipped.
	ASSERT_EQ(Context->GetMappings().Num(), 2);
	const UInputAction* Move = Context->GetMappings()[0].Action;
	ASSERT_NE(Move, nullptr);
	// The mapping points to the same object that loading the path returns, not to a copy.
	EXPECT_EQ(Move, Registry.LoadAsset(TEXT("/Game/Tests/IA_TestMove")));
	EXPECT_EQ(Move->ValueType, EInputActionValueType::Axis2D);
	EXPECT_FALSE(Move->bConsumeInput);
	ASSERT_EQ(Move->Triggers.Num(), 1);
	const UInputTriggerHold* Hold = Cast<UInputTriggerHold>(Move->Triggers[0].Get());
	ASSERT_NE(Hold, nullptr);
	EXPECT_EQ(Hold->HoldTimeThreshold, 0.5f);
	EXPECT_TRUE(Hold->bIsOneShot);
	ASSERT_EQ(Move->Modifiers.Num(), 1);
	EXPECT_EQ(Cast<UInputModifierDeadZone>(Move->Modifiers[0].Get())->Type, EDeadZoneType::Axial);

	const FEnhancedActionKeyMapping& S = Context->GetMappings()[1];
	EXPECT_EQ(S.Key, EKeys::S);
	ASSERT_EQ(S.Modifiers.Num(), 2);
	const UInputModifierNegate* Negate = Cast<UInputModifierNegate>(S.Modifiers[1].Get());
	ASSERT_NE(Negate, nullptr);
	// Negate(Y) selects Y alone, unlike a newly created negate modifier, which flips all three
	// axes.
	EXPECT_FALSE(Negate->bX);
	EXPECT_TRUE(Negate->bY);
	ASSERT_EQ(S.Triggers.Num(), 1);
	EXPECT_NE(Cast<UInputTriggerPressed>(S.Triggers[0].Get()), nullptr);
	EXPECT_EQ(Registry.LoadAsset(TEXT("/Game/Tests/MC_Nothing")), nullptr);
}
