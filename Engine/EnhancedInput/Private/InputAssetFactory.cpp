// Input actions and mapping contexts described in Content/ (see Content/README.md for the file format).
//
// Type = InputAction
//   ValueType = Boolean | Axis1D | Axis2D | Axis3D          (default Boolean)
//   ConsumeInput = true | false                              (default true)
//   TriggerWhenPaused = true | false                         (default false)
//   Accumulation = TakeHighestAbsoluteValue | Cumulative
//   Description = text
//   Trigger = <trigger>        (repeatable; applies to every key of the action)
//   Modifier = <modifier>      (repeatable, applied in order)
//
// Type = InputMappingContext
//   Description = text
//   [Mapping]                  (one section per key mapping)
//   Action = /Game/Input/IA_Name
//   Key = SpaceBar             (an EKeys name)
//   Trigger = <trigger>, Modifier = <modifier> as above, for this mapping only
//
// <trigger>:  Down[(threshold)] | Pressed[(threshold)] | Released[(threshold)] | Hold(seconds[, OneShot]) | Tap(seconds)
// <modifier>: Negate[(axes, e.g. XY)] | Swizzle[(YXZ|ZYX|XZY|YZX|ZXY)] | Scalar(x, y, z) | DeadZone(lower, upper[, Axial|Radial])
//             | ScaleByDeltaTime
#include "InputAction.h"
#include "InputMappingContext.h"

#include "Engine/ContentRegistry.h"
#include "Templates/Casts.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

DEFINE_LOG_CATEGORY_STATIC(LogEnhancedInputContent, Log, All);

namespace
{
	// Bounds on what one description may create.
	constexpr int32 MaxMappings = 1024;
	constexpr int32 MaxStackEntries = 32;

	// Only empty text takes the default. Unrecognized text is false even when the default is true,
	// so "ConsumeInput = on" turns consuming off.
	bool ParseBool(const FString& Text, bool bDefault)
	{
		if (Text.IsEmpty())
		{
			return bDefault;
		}
		return Text.Equals(TEXT("true"), ESearchCase::IgnoreCase) || Text == TEXT("1") || Text.Equals(TEXT("yes"), ESearchCase::IgnoreCase);
	}

	// "Name(a, b)" -> Name and its arguments.
	void SplitCall(const FString& Text, FString& OutName, TArray<FString>& OutArgs)
	{
		OutArgs.Reset();
		FString Trimmed = Text.TrimStartAndEnd();
		int32 Open = INDEX_NONE;
		// Without both an opening bracket and a final closing one, the whole text becomes the
		// name, so "Hold(1" matches no trigger and ReadStack reports it.
		if (Trimmed.FindChar(TCHAR('('), Open) && Trimmed.EndsWith(TEXT(")")))
		{
			OutName = Trimmed.Left(Open).TrimStartAndEnd();
			// Drops the brackets: in "Hold(0.5, OneShot)" Open is 4 and the length 18, which
			// leaves 12 characters from index 5.
			const FString Inner = Trimmed.Mid(Open + 1, Trimmed.Len() - Open - 2);
			// Empty pieces are culled, so "Scalar(,2)" yields one argument, at index 0. A piece
			// made of spaces survives and is trimmed to empty below.
			Inner.ParseIntoArray(OutArgs, TEXT(","), true);
			for (FString& Arg : OutArgs)
			{
				Arg = Arg.TrimStartAndEnd();
			}
		}
		else
		{
			OutName = Trimmed;
		}
	}

	// A missing or empty argument gives Default, but text that is not a number goes through Atof
	// and becomes 0.
	float ArgFloat(const TArray<FString>& Args, int32 Index, float Default)
	{
		return Args.IsValidIndex(Index) && !Args[Index].IsEmpty() ? FCString::Atof(*Args[Index]) : Default;
	}

	// Returns null for an unknown name so that ReadStack can warn. Down, Pressed and Released
	// share the threshold step at the end, while Hold and Tap return early because their first
	// argument is a time.
	UInputTrigger* MakeTrigger(UObject* Outer, const FString& Text)
	{
		FString Name;
		TArray<FString> Args;
		SplitCall(Text, Name, Args);
		UInputTrigger* Trigger = nullptr;
		if (Name.Equals(TEXT("Down"), ESearchCase::IgnoreCase))
		{
			Trigger = NewObject<UInputTriggerDown>(Outer);
		}
		else if (Name.Equals(TEXT("Pressed"), ESearchCase::IgnoreCase))
		{
			Trigger = NewObject<UInputTriggerPressed>(Outer);
		}
		else if (Name.Equals(TEXT("Released"), ESearchCase::IgnoreCase))
		{
			Trigger = NewObject<UInputTriggerReleased>(Outer);
		}
		else if (Name.Equals(TEXT("Hold"), ESearchCase::IgnoreCase))
		{
			UInputTriggerHold* Hold = NewObject<UInputTriggerHold>(Outer);
			// A negative time becomes 0, which lets the hold fire on its first actuated update.
			Hold->HoldTimeThreshold = FMath::Max(0.0f, ArgFloat(Args, 0, 1.0f));
			Hold->bIsOneShot = Args.IsValidIndex(1) && Args[1].Equals(TEXT("OneShot"), ESearchCase::IgnoreCase);
			return Hold;
		}
		else if (Name.Equals(TEXT("Tap"), ESearchCase::IgnoreCase))
		{
			UInputTriggerTap* Tap = NewObject<UInputTriggerTap>(Outer);
			Tap->TapReleaseTimeThreshold = FMath::Max(0.0f, ArgFloat(Args, 0, 0.2f));
			return Tap;
		}
		if (Trigger != nullptr)
		{
			// "Down(2)" is clamped to 1, and plain "Down" gets 0.5.
			Trigger->ActuationThreshold = FMath::Clamp(ArgFloat(Args, 0, 0.5f), 0.0f, 1.0f);
		}
		return Trigger;
	}

	// Only an unknown name gives null; a known one yields a modifier whatever its arguments are.
	UInputModifier* MakeModifier(UObject* Outer, const FString& Text)
	{
		FString Name;
		TArray<FString> Args;
		SplitCall(Text, Name, Args);
		if (Name.Equals(TEXT("Negate"), ESearchCase::IgnoreCase))
		{
			UInputModifierNegate* Negate = NewObject<UInputModifierNegate>(Outer);
			// Without arguments the flags keep the class defaults. Otherwise the first argument
			// alone sets all three, so "Negate(xy)" flips X and Y and turns Z off, and the axes
			// have to be written as one word.
			if (Args.Num() > 0)
			{
				const FString Axes = Args[0].ToUpper();
				Negate->bX = Axes.Contains(TEXT("X"));
				Negate->bY = Axes.Contains(TEXT("Y"));
				Negate->bZ = Axes.Contains(TEXT("Z"));
			}
			return Negate;
		}
		if (Name.Equals(TEXT("Swizzle"), ESearchCase::IgnoreCase) || Name.Equals(TEXT("SwizzleAxis"), ESearchCase::IgnoreCase))
		{
			UInputModifierSwizzleAxis* Swizzle = NewObject<UInputModifierSwizzleAxis>(Outer);
			const FString Order = Args.Num() > 0 ? Args[0].ToUpper() : FString(TEXT("YXZ"));
			// The index of the match is cast straight to EInputAxisSwizzle, so this list has to
			// stay in the enum's order. An unknown order matches nothing and keeps the class
			// default.
			static const TCHAR* const Orders[] = {TEXT("YXZ"), TEXT("ZYX"), TEXT("XZY"), TEXT("YZX"), TEXT("ZXY")};
			for (int32 I = 0; I < 5; ++I)
			{
				if (Order == Orders[I])
				{
					Swizzle->Order = static_cast<EInputAxisSwizzle>(I);
				}
			}
			return Swizzle;
		}
		if (Name.Equals(TEXT("Scalar"), ESearchCase::IgnoreCase))
		{
			UInputModifierScalar* Scalar = NewObject<UInputModifierScalar>(Outer);
			// A missing factor is 1, so "Scalar(2)" doubles X and leaves Y and Z alone.
			Scalar->Scalar = FVector(ArgFloat(Args, 0, 1.0f), ArgFloat(Args, 1, 1.0f), ArgFloat(Args, 2, 1.0f));
			return Scalar;
		}
		if (Name.Equals(TEXT("DeadZone"), ESearchCase::IgnoreCase))
		{
			UInputModifierDeadZone* Dead = NewObject<UInputModifierDeadZone>(Outer);
			// The thresholds are clamped separately, not against each other; the modifier itself
			// handles an upper one at or below the lower.
			Dead->LowerThreshold = FMath::Clamp(ArgFloat(Args, 0, 0.2f), 0.0f, 1.0f);
			Dead->UpperThreshold = FMath::Clamp(ArgFloat(Args, 1, 1.0f), 0.0f, 1.0f);
			if (Args.IsValidIndex(2) && Args[2].Equals(TEXT("Axial"), ESearchCase::IgnoreCase))
			{
				Dead->Type = EDeadZoneType::Axial;
			}
			return Dead;
		}
		if (Name.Equals(TEXT("ScaleByDeltaTime"), ESearchCase::IgnoreCase))
		{
			return NewObject<UInputModifierScaleByDeltaTime>(Outer);
		}
		return nullptr;
	}

	// Appends to the caller's arrays. An unknown entry is logged and skipped, takes no room under
	// the limit, and does not stop the entries after it.
	template <typename TriggerArray, typename ModifierArray>
	void ReadStack(UObject* Outer, const FContentSection& Section, const FString& Source, TriggerArray& Triggers, ModifierArray& Modifiers)
	{
		for (const FString& Text : Section.FindAll(TEXT("Trigger")))
		{
			if (Triggers.Num() >= MaxStackEntries)
			{
				// Entries past the limit are dropped without a log line.
				break;
			}
			if (UInputTrigger* Trigger = MakeTrigger(Outer, Text))
			{
				Triggers.Add(Trigger);
			}
			else
			{
				UE_LOG(LogEnhancedInputContent, Warning, TEXT("%s: unknown trigger \"%s\""), *Source, *Text);
			}
		}
		for (const FString& Text : Section.FindAll(TEXT("Modifier")))
		{
			if (Modifiers.Num() >= MaxStackEntries)
			{
				break;
			}
			if (UInputModifier* Modifier = MakeModifier(Outer, Text))
			{
				Modifiers.Add(Modifier);
			}
			else
			{
				UE_LOG(LogEnhancedInputContent, Warning, TEXT("%s: unknown modifier \"%s\""), *Source, *Text);
			}
		}
	}

	// Takes the part after the last slash: "/Game/Input/IA_Jump" gives IA_Jump. A path without a
	// slash is used whole.
	FName AssetName(const FString& Path)
	{
		FString Name = Path;
		int32 Slash = INDEX_NONE;
		if (Path.FindLastChar(TCHAR('/'), Slash))
		{
			Name = Path.Mid(Slash + 1);
		}
		return FName(*Name);
	}

	UObject* MakeInputAction(const FContentAssetDescription& Desc)
	{
		UPackage* Package = CreatePackage(*Desc.Path);
		UInputAction* Action = NewObject<UInputAction>(Package, AssetName(Desc.Path));
		// Rooting keeps the garbage collector from destroying the asset while nothing else
		// references it.
		Action->AddToRoot();
		const FString ValueType = Desc.Root.Get(TEXT("ValueType"), TEXT("Boolean"));
		// Boolean and unrecognized text set nothing here, so the type stays at the class default.
		if (ValueType.Equals(TEXT("Axis1D"), ESearchCase::IgnoreCase))
		{
			Action->ValueType = EInputActionValueType::Axis1D;
		}
		else if (ValueType.Equals(TEXT("Axis2D"), ESearchCase::IgnoreCase))
		{
			Action->ValueType = EInputActionValueType::Axis2D;
		}
		else if (ValueType.Equals(TEXT("Axis3D"), ESearchCase::IgnoreCase))
		{
			Action->ValueType = EInputActionValueType::Axis3D;
		}
		Action->bConsumeInput = ParseBool(Desc.Root.Get(TEXT("ConsumeInput")), true);
		Action->bTriggerWhenPaused = ParseBool(Desc.Root.Get(TEXT("TriggerWhenPaused")), false);
		if (Desc.Root.Get(TEXT("Accumulation")).Equals(TEXT("Cumulative"), ESearchCase::IgnoreCase))
		{
			Action->AccumulationBehavior = EInputActionAccumulationBehavior::Cumulative;
		}
		Action->ActionDescription = FText::FromString(Desc.Root.Get(TEXT("Description")));
		ReadStack(Action, Desc.Root, Desc.SourceFile, Action->Triggers, Action->Modifiers);
		return Action;
	}

	// Builds the context one section at a time, loading actions through the registry as it goes. A
	// bad mapping costs only itself, not the whole context.
	UObject* MakeMappingContext(const FContentAssetDescription& Desc)
	{
		UPackage* Package = CreatePackage(*Desc.Path);
		UInputMappingContext* Context = NewObject<UInputMappingContext>(Package, AssetName(Desc.Path));
		Context->AddToRoot();
		Context->ContextDescription = FText::FromString(Desc.Root.Get(TEXT("Description")));
		for (const FContentSection* Section : Desc.GetSections(TEXT("Mapping")))
		{
			if (Context->Mappings.Num() >= MaxMappings)
			{
				UE_LOG(LogEnhancedInputContent, Warning, TEXT("%s: more than %d mappings; the rest are ignored"), *Desc.SourceFile, MaxMappings);
				break;
			}
			const FString ActionPath = Section->Get(TEXT("Action"));
			const FKey Key(*Section->Get(TEXT("Key")));
			// The cast also gives null for an asset of another type, so a path naming a mapping
			// context is skipped too.
			UInputAction* Action = Cast<UInputAction>(FContentRegistry::Get().LoadAsset(ActionPath));
			if (Action == nullptr || !Key.IsValid())
			{
				UE_LOG(LogEnhancedInputContent, Warning, TEXT("%s: mapping of \"%s\" to key \"%s\" skipped (unknown action or key)"), *Desc.SourceFile,
					*ActionPath, *Key.ToString());
				continue;
			}
			// Mapping refers into the Mappings array, so its stacks are filled before the next
			// MapKey call can move the elements.
			FEnhancedActionKeyMapping& Mapping = Context->MapKey(Action, Key);
			ReadStack(Context, *Section, Desc.SourceFile, Mapping.Triggers, Mapping.Modifiers);
		}
		return Context;
	}

	struct FRegisterInputAssetFactories
	{
		FRegisterInputAssetFactories()
		{
			FContentRegistry::Get().RegisterAssetFactory(TEXT("InputAction"), &MakeInputAction);
			FContentRegistry::Get().RegisterAssetFactory(TEXT("InputMappingContext"), &MakeMappingContext);
		}
	};
	// Constructing this global registers both factories during static initialization, so
	// FContentRegistry::Get() has to work that early. The registered names are the Type values
	// used in descriptions.
	FRegisterInputAssetFactories GRegisterInputAssetFactories;
}
