/*
 * Puts a particle effect on a scene node, picked from a fixed table by type and preset, and
 * remembers the values set on it as text. Two components can carry the effect: a legacy particle
 * component, which takes precedence while it has a template, and a Niagara component, which
 * receives the systems from the table. Float, vector and color values therefore live either in the
 * legacy component's instance parameters or in the Parameters list. Copying a node chooses the
 * system first and then replays the source's parameters through the ordinary setters.
 */
#include "SceneNodes/VornicEmitterNode.h"

#include "Engine/World.h"
#include "Math/RandomStream.h"
#include "Misc/Parse.h"
#include "NiagaraComponent.h"
#include "NiagaraSystem.h"
#include "Particles/ParticleSystemComponent.h"
#include "UObject/UObjectGlobals.h"

namespace
{
	// LoadNiagaraSystem returns the first row whose type and preset both match, so a second row
	// with the same pair would never be reached.
	struct FSystemEntry
	{
		int32 Type;
		const TCHAR* Preset;
		const TCHAR* Path;
	};

	// The built-in effect systems by type and preset.
	const FSystemEntry Systems[] = {
		{AVornicEmitterNode::Fire, TEXT("Default"), TEXT("/Game/Particles/Niagara/Fire/P_Fire.P_Fire")},
		{AVornicEmitterNode::Fire, TEXT("Calm"), TEXT("/Game/Particles/Niagara/Fire/P_CalmFire.P_CalmFire")},
		{AVornicEmitterNode::Fire, TEXT("Candle"), TEXT("/Game/Particles/Niagara/Fire/P_CandleFire.P_CandleFire")},
		{AVornicEmitterNode::Smoke, TEXT("Default"), TEXT("/Game/Particles/Niagara/Smoke_and_Steam/P_Smoke.P_Smoke")},
		{AVornicEmitterNode::Smoke, TEXT("Area"), TEXT("/Game/Particles/Niagara/Smoke_and_Steam/P_SmokeSpread.P_SmokeSpread")},
		{AVornicEmitterNode::Shower, TEXT("Default"), TEXT("/Game/Particles/Niagara/Water/P_Water.P_Water")},
		{AVornicEmitterNode::Spark, TEXT("Default"), TEXT("/Game/Particles/Niagara/Sparks/P_Spark.P_Spark")},
		{AVornicEmitterNode::Steam, TEXT("Default"), TEXT("/Game/Particles/Niagara/Smoke_and_Steam/P_Steam.P_Steam")},
	};

	// Type None falls to the empty default, so GetNodeTypeInfo gives "SceneNode/Emitter" for it
	// and "SceneNode/Emitter/Smoke" for Smoke.
	const TCHAR* Suffix(int32 Type)
	{
		switch (Type)
		{
		case AVornicEmitterNode::Fire: return TEXT("/Fire");
		case AVornicEmitterNode::Smoke: return TEXT("/Smoke");
		case AVornicEmitterNode::Shower: return TEXT("/Shower");
		case AVornicEmitterNode::Spark: return TEXT("/Spark");
		case AVornicEmitterNode::Steam: return TEXT("/Steam");
		default: return TEXT("");
		}
	}

	// Keeps at least one decimal, so 2 is stored as "2.0".
	FString FloatText(float Value)
	{
		return FString::SanitizeFloat(Value, 1);
	}

	// Rounds to three decimals in the X= Y= Z= form that the vector getter parses: 0.12345 is
	// stored as 0.123, although the component itself receives the full value.
	FString VectorText(const FVector& Value)
	{
		return FString::Printf(TEXT("X=%3.3f Y=%3.3f Z=%3.3f"), Value.X, Value.Y, Value.Z);
	}
}

AVornicEmitterNode::AVornicEmitterNode()
{
	ParticleComponent = CreateDefaultSubobject<UParticleSystemComponent>(TEXT("ParticleComponent"));
	ParticleComponent->SetupAttachment(GetBaseComponent());
	// Widening 0.01f keeps its single-precision value, slightly below 0.01, so an exact comparison
	// with the double 0.01 fails.
	ParticleComponent->SetRelativeScale3D(FVector(double(0.01f)));
	NiagaraComponent = CreateDefaultSubobject<UNiagaraComponent>(TEXT("NiagaraComponent"));
	NiagaraComponent->SetupAttachment(GetBaseComponent());
	NiagaraComponent->SetRelativeScale3D(FVector(double(0.01f)));
}

FString AVornicEmitterNode::GetNodeTypeInfo() const
{
	return FString(TEXT("SceneNode/Emitter")) + Suffix(ParticleSystemType);
}

AVornicTransformNode* AVornicEmitterNode::CreateNodeType()
{
	UWorld* World = GetWorld();
	return World ? World->SpawnActor<AVornicEmitterNode>() : nullptr;
}

// Decides where parameters are written and read, and which component is shown or hidden. It is
// asked afresh on each call, so giving the particle component a template switches the node over at
// once.
bool AVornicEmitterNode::HasLegacySystem() const
{
	return ParticleComponent && ParticleComponent->GetFXSystemAsset();
}

// Both strings are compared without regard to case. There is no fallback to "Default": Smoke with
// "Candle" matches no row and gives null, as does a preset of "None".
UNiagaraSystem* AVornicEmitterNode::LoadNiagaraSystem(int32 Type, const FString& Preset)
{
	if (Type == None || Preset.Equals(TEXT("None"), ESearchCase::IgnoreCase))
	{
		return nullptr;
	}
	for (const FSystemEntry& Entry : Systems)
	{
		if (Entry.Type == Type && Preset.Equals(Entry.Preset, ESearchCase::IgnoreCase))
		{
			// Content paths are absolute: no outer to resolve them against.
			return Cast<UNiagaraSystem>(StaticLoadObject(UNiagaraSystem::StaticClass(), nullptr, Entry.Path));
		}
	}
	return nullptr;
}

void AVornicEmitterNode::SetParticleSystem(int32 Type, const FString& Preset)
{
	if (Type == ParticleSystemType)
	{
		return;
	}
	UNiagaraSystem* System = LoadNiagaraSystem(Type, Preset);
	if (NiagaraComponent)
	{
		// A null system clears the asset. The second argument also resets the component's override
		// parameters, so values have to be set after the system, not before.
		NiagaraComponent->SetAsset(System, true);
	}
	// Type and preset fall back to None together when nothing was loaded, so the node never
	// reports a system it failed to get.
	ParticleSystemType = System ? Type : int32(None);
	ParticleSystemPreset = ParticleSystemType != None ? Preset : FString(TEXT("None"));
}

void AVornicEmitterNode::SetSmokeEnabled(bool bEnabled)
{
	if (NiagaraComponent)
	{
		// Not propagated to child components, unlike the visibility changes in HideGUIActor and
		// SetViewerVisibility.
		NiagaraComponent->SetVisibility(bEnabled, false);
	}
	bSmokeEnabled = bEnabled;
}

// Keeps one entry per name: setting a known name again overwrites its text in place, and only a
// new name is appended.
void AVornicEmitterNode::Store(FName Name, const FString& Text, EVornicNiagaraParameterType Type)
{
	for (FVornicEmitterNodeParameter& Parameter : Parameters)
	{
		if (Parameter.Name == Name)
		{
			Parameter.Value = Text;
			return;
		}
	}
	FVornicEmitterNodeParameter& Parameter = Parameters.AddDefaulted_GetRef();
	Parameter.Name = Name;
	Parameter.Value = Text;
	Parameter.Type = Type;
}

// The pointer leads into the Parameters array, so it must not be held across a Store call, which
// may grow the array and move its entries. Null means the name was never stored.
const FVornicEmitterNodeParameter* AVornicEmitterNode::FindParameter(FName Name) const
{
	return Parameters.FindByPredicate([Name](const FVornicEmitterNodeParameter& P) { return P.Name == Name; });
}

namespace
{
	// These overloads give SetParameterOfKind a single name to call; the component type and the
	// value type select the engine setter.
	void SetOn(UParticleSystemComponent* C, FName Name, float V) { C->SetFloatParameter(Name, V); }
	void SetOn(UParticleSystemComponent* C, FName Name, const FVector& V) { C->SetVectorParameter(Name, V); }
	void SetOn(UParticleSystemComponent* C, FName Name, const FLinearColor& V) { C->SetColorParameter(Name, V); }
	void SetOn(UNiagaraComponent* C, FName Name, float V)
	{
		C->SetFloatParameter(Name, V);
		// This switch arrives as a float but is also set as a bool parameter of the same name: 1.0
		// gives true, 0.5 gives false.
		if (Name == FName(TEXT("bCollisionEnabled")))
		{
			C->SetBoolParameter(Name, V > 0.5f);
		}
	}
	void SetOn(UNiagaraComponent* C, FName Name, const FVector& V) { C->SetVectorParameter(Name, V); }
	void SetOn(UNiagaraComponent* C, FName Name, const FLinearColor& V) { C->SetColorParameter(Name, V); }
}

// Common path of the three public setters, which supply the value and its text form. Both SetOn
// calls are compiled for each T, so a new value type needs an overload for the legacy and for the
// Niagara component.
template <typename T>
void AVornicEmitterNode::SetParameterOfKind(FName Name, const T& Value, const FString& Text, EVornicNiagaraParameterType Type)
{
	// A legacy system takes the value alone; the effect component's values are also stored.
	if (HasLegacySystem())
	{
		SetOn(ParticleComponent, Name, Value);
		return;
	}
	if (NiagaraComponent)
	{
		SetOn(NiagaraComponent, Name, Value);
	}
	// Stored even without a Niagara component, since the getters read this text and do not ask
	// that component.
	Store(Name, Text, Type);
}

void AVornicEmitterNode::SetParticleParameter(FName Name, float Value)
{
	SetParameterOfKind(Name, Value, FloatText(Value), EVornicNiagaraParameterType::eUserParameter_Float);
}

void AVornicEmitterNode::SetParticleParameter(FName Name, FVector Value)
{
	SetParameterOfKind(Name, Value, VectorText(Value), EVornicNiagaraParameterType::eUserParameter_Vector);
}

void AVornicEmitterNode::SetParticleParameter(FName Name, FLinearColor Value)
{
	SetParameterOfKind(Name, Value, Value.ToString(), EVornicNiagaraParameterType::eUserParameter_Color);
}

bool AVornicEmitterNode::GetParticleParameter(FName Name, float& Out) const
{
	if (HasLegacySystem())
	{
		return ParticleComponent->GetFloatParameter(Name, Out);
	}
	const FVornicEmitterNodeParameter* Parameter = FindParameter(Name);
	if (Parameter)
	{
		Out = FCString::Atof(*Parameter->Value);
	}
	return Parameter != nullptr;
}

bool AVornicEmitterNode::GetParticleParameter(FName Name, FVector& Out) const
{
	if (HasLegacySystem())
	{
		return ParticleComponent->GetVectorParameter(Name, Out);
	}
	const FVornicEmitterNodeParameter* Parameter = FindParameter(Name);
	if (!Parameter)
	{
		return false;
	}
	// Cleared first because a found entry returns true even if its text is incomplete: "X=1.000
	// Y=2.000" yields (1, 2, 0) rather than leaving the caller's old Z.
	Out = FVector::ZeroVector;
	// Each component is read only when the one before it was.
	if (FParse::Value(*Parameter->Value, TEXT("X="), Out.X) && FParse::Value(*Parameter->Value, TEXT("Y="), Out.Y))
	{
		FParse::Value(*Parameter->Value, TEXT("Z="), Out.Z);
	}
	return true;
}

bool AVornicEmitterNode::GetParticleParameter(FName Name, FLinearColor& Out) const
{
	if (HasLegacySystem())
	{
		return ParticleComponent->GetColorParameter(Name, Out);
	}
	const FVornicEmitterNodeParameter* Parameter = FindParameter(Name);
	if (Parameter)
	{
		Out.InitFromString(Parameter->Value);
	}
	return Parameter != nullptr;
}

// Reads the stored list without consulting a legacy system. There is no bool setter here; a flag
// stored by the float setter as "1.0" reads as true through its leading integer.
bool AVornicEmitterNode::GetParticleParameter(FName Name, bool& Out) const
{
	const FVornicEmitterNodeParameter* Parameter = FindParameter(Name);
	if (Parameter)
	{
		Out = FCString::ToBool(*Parameter->Value);
	}
	return Parameter != nullptr;
}

void AVornicEmitterNode::ListParameterNamesAndTypes(TArray<TPair<FName, EVornicNiagaraParameterType>>& List) const
{
	List.Reset();
	for (const FVornicEmitterNodeParameter& Parameter : Parameters)
	{
		List.Emplace(Parameter.Name, Parameter.Type);
	}
}

// Lists the legacy component's instance parameters, where the other overload lists the stored
// ones. Both empty the caller's array first.
void AVornicEmitterNode::ListParameterNamesAndTypes(TArray<TPair<FName, EParticleSysParamType>>& List) const
{
	List.Reset();
	if (ParticleComponent)
	{
		for (const FParticleSysParam& Param : ParticleComponent->InstanceParameters)
		{
			List.Emplace(Param.Name, Param.ParamType.GetValue());
		}
	}
}

// Replays the source's values onto this node. Parameters that this node has and the source lacks
// are left in place.
void AVornicEmitterNode::CopyEmitterDataFrom(const AVornicEmitterNode* Source)
{
	if (!Source)
	{
		return;
	}
	SetParticleSystem(Source->ParticleSystemType, Source->ParticleSystemPreset);
	// Tested on this node, not on the source: the receiver decides which of the two lists is
	// walked, while each source getter still follows the source's own state.
	if (HasLegacySystem())
	{
		TArray<TPair<FName, EParticleSysParamType>> Legacy;
		Source->ListParameterNamesAndTypes(Legacy);
		for (const TPair<FName, EParticleSysParamType>& Param : Legacy)
		{
			float F = 0.f;
			FVector V = FVector::ZeroVector;
			FLinearColor C = FLinearColor::Black;
			// The type picks the getter, and a value is set only if that getter succeeds.
			// Parameters of other kinds, such as actors or materials, match no branch and are not
			// copied.
			if (Param.Value == PSPT_Scalar && Source->GetParticleParameter(Param.Key, F))
			{
				SetParticleParameter(Param.Key, F);
			}
			else if (Param.Value == PSPT_Vector && Source->GetParticleParameter(Param.Key, V))
			{
				SetParticleParameter(Param.Key, V);
			}
			else if (Param.Value == PSPT_Color && Source->GetParticleParameter(Param.Key, C))
			{
				SetParticleParameter(Param.Key, C);
			}
		}
		return;
	}
	for (const FVornicEmitterNodeParameter& Parameter : Source->Parameters)
	{
		float F = 0.f;
		FVector V = FVector::ZeroVector;
		FLinearColor C = FLinearColor::Black;
		// Without a legacy system on the source, values are read back from its text, so a vector
		// component set as 0.12345 arrives as 0.123. Types without a case are skipped.
		switch (Parameter.Type)
		{
		case EVornicNiagaraParameterType::eUserParameter_Float:
			if (Source->GetParticleParameter(Parameter.Name, F))
			{
				SetParticleParameter(Parameter.Name, F);
			}
			break;
		case EVornicNiagaraParameterType::eUserParameter_Vector:
			if (Source->GetParticleParameter(Parameter.Name, V))
			{
				SetParticleParameter(Parameter.Name, V);
			}
			break;
		case EVornicNiagaraParameterType::eUserParameter_Color:
			if (Source->GetParticleParameter(Parameter.Name, C))
			{
				SetParticleParameter(Parameter.Name, C);
			}
			break;
		}
	}
}

AVornicTransformNode* AVornicEmitterNode::CopyNode(bool bCopyActions)
{
	AVornicTransformNode* Copy = Super::CopyNode(bCopyActions);
	// The cast also covers a null copy from the base class, which is then returned unchanged.
	if (AVornicEmitterNode* Emitter = Cast<AVornicEmitterNode>(Copy))
	{
		Emitter->CopyEmitterDataFrom(this);
	}
	return Copy;
}

// The reverse direction of CopyNode: here this node is the receiver. A source that is no emitter
// contributes only what the base class takes from it.
void AVornicEmitterNode::LoadNodeCopyFrom(AVornicTransformNode* Source)
{
	Super::LoadNodeCopyFrom(Source);
	if (const AVornicEmitterNode* Emitter = Cast<AVornicEmitterNode>(Source))
	{
		CopyEmitterDataFrom(Emitter);
	}
}

void AVornicEmitterNode::HideGUIActor()
{
	Super::HideGUIActor();
	if (HasLegacySystem())
	{
		// Deactivating stops new particles but lets live ones run out, so the component must also
		// be made invisible for the effect to vanish at once.
		ParticleComponent->DeactivateSystem();
		ParticleComponent->SetVisibility(false, true);
	}
	else if (NiagaraComponent)
	{
		NiagaraComponent->Deactivate();
		NiagaraComponent->SetVisibility(false, true);
	}
}

// Hiding goes through HideGUIActor. Showing activates without a reset, so a running effect is not
// restarted, and then follows IsNodeVisible() instead of bVisible: the effect may be active yet
// stay invisible.
void AVornicEmitterNode::SetViewerVisibility(bool bVisible, bool bPropagate, bool bPropagateFlag)
{
	Super::SetViewerVisibility(bVisible, bPropagate, bPropagateFlag);
	if (!bVisible)
	{
		HideGUIActor();
		return;
	}
	if (HasLegacySystem())
	{
		ParticleComponent->ActivateSystem(false);
		ParticleComponent->SetVisibility(IsNodeVisible(), true);
	}
	else if (NiagaraComponent)
	{
		NiagaraComponent->Activate(false);
		NiagaraComponent->SetVisibility(IsNodeVisible(), true);
	}
}

// Draws a value between two named parameters of the particle component. The defaults are loaded
// first and remain when Data is another kind of object or a name is not found.
float UVornicDistributionFloatUniformParam::GetValue(float /*Time*/, UObject* Data, FRandomStream* Stream) const
{
	float Max = DefaultMax;
	float Min = DefaultMin;
	if (const UParticleSystemComponent* Component = Cast<UParticleSystemComponent>(Data))
	{
		Component->GetFloatParameter(MaxParameterName, Max);
		Component->GetFloatParameter(MinParameterName, Min);
	}
	// A supplied stream makes the draw repeatable from its seed; otherwise the engine's global
	// seeded generator is used.
	const float R = Stream ? Stream->GetFraction() : FMath::SRand();
	// With Min 2, Max 6 and R 0.25 this gives 3. Swapped bounds still interpolate: Min 6 and Max 2
	// give 5.
	return Min + (Max - Min) * R;
}
