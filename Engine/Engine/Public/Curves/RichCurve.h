// FRichCurve: a float curve of keys (time, value) with per-key interpolation (constant, linear or
// cubic with tangents) and extrapolation before the first and after the last key.
#pragma once

#include "CoreMinimal.h"
#include "Containers/EnumAsByte.h"
#include "RichCurve.generated.h"

UENUM()
enum ERichCurveInterpMode : int
{
	RCIM_Linear,
	RCIM_Constant,
	RCIM_Cubic,
	RCIM_None UMETA(Hidden),
};

UENUM()
enum ERichCurveTangentMode : int
{
	// Tangents follow the neighbours (Catmull-Rom style).
	RCTM_Auto,
	RCTM_User,
	RCTM_Break,
	RCTM_None UMETA(Hidden),
};

UENUM()
enum ERichCurveExtrapolation : int
{
	RCCE_Cycle,
	RCCE_CycleWithOffset,
	RCCE_Oscillate,
	RCCE_Linear,
	RCCE_Constant,
	RCCE_None,
};

// Names one key of a curve across insertions and removals.
struct ENGINE_API FKeyHandle
{
	FKeyHandle();
	bool operator==(const FKeyHandle& Other) const { return Index == Other.Index; }
	bool operator!=(const FKeyHandle& Other) const { return Index != Other.Index; }
	friend uint32 GetTypeHash(const FKeyHandle& Handle) { return static_cast<uint32>(Handle.Index); }
	static FKeyHandle Invalid();
	bool IsValid() const { return Index != 0; }

private:
	friend struct FRichCurve;
	explicit FKeyHandle(uint32 InIndex) : Index(InIndex) {}
	uint32 Index;
};

USTRUCT(BlueprintType)
struct ENGINE_API FRichCurveKey
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere)
	TEnumAsByte<ERichCurveInterpMode> InterpMode = RCIM_Linear;
	UPROPERTY(EditAnywhere)
	TEnumAsByte<ERichCurveTangentMode> TangentMode = RCTM_Auto;
	UPROPERTY(EditAnywhere)
	float Time = 0.f;
	UPROPERTY(EditAnywhere)
	float Value = 0.f;
	UPROPERTY(EditAnywhere)
	float ArriveTangent = 0.f;
	UPROPERTY(EditAnywhere)
	float LeaveTangent = 0.f;

	FRichCurveKey() = default;
	FRichCurveKey(float InTime, float InValue) : Time(InTime), Value(InValue) {}
	bool operator==(const FRichCurveKey& Other) const;
};

USTRUCT(BlueprintType)
struct ENGINE_API FRichCurve
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere)
	TEnumAsByte<ERichCurveExtrapolation> PreInfinityExtrap = RCCE_Constant;
	UPROPERTY(EditAnywhere)
	TEnumAsByte<ERichCurveExtrapolation> PostInfinityExtrap = RCCE_Constant;
	// Value of a curve without keys.
	UPROPERTY(EditAnywhere)
	float DefaultValue = MAX_flt;

	// Adds a key, kept in time order (after keys of the same time). Returns its handle.
	FKeyHandle AddKey(float InTime, float InValue, bool bUnwindRotation = false, FKeyHandle KeyHandle = FKeyHandle());
	// Sets the value of the key at InTime (within KeyTimeTolerance) or adds one.
	FKeyHandle UpdateOrAddKey(float InTime, float InValue, bool bUnwindRotation = false, float KeyTimeTolerance = UE_KINDA_SMALL_NUMBER);
	void DeleteKey(FKeyHandle KeyHandle);
	void Reset();
	bool IsKeyHandleValid(FKeyHandle KeyHandle) const { return GetIndexSafe(KeyHandle) != INDEX_NONE; }
	FKeyHandle FindKey(float KeyTime, float KeyTimeTolerance = UE_KINDA_SMALL_NUMBER) const;

	void SetKeyInterpMode(FKeyHandle KeyHandle, ERichCurveInterpMode NewInterpMode);
	void SetKeyTangentMode(FKeyHandle KeyHandle, ERichCurveTangentMode NewTangentMode);
	void SetKeyValue(FKeyHandle KeyHandle, float NewValue, bool bAutoSetTangents = true);
	void SetKeyTime(FKeyHandle KeyHandle, float NewTime);
	float GetKeyValue(FKeyHandle KeyHandle) const;
	float GetKeyTime(FKeyHandle KeyHandle) const;
	FRichCurveKey& GetKey(FKeyHandle KeyHandle);
	FRichCurveKey GetKey(FKeyHandle KeyHandle) const;
	const TArray<FRichCurveKey>& GetConstRefOfKeys() const { return Keys; }
	TArray<FRichCurveKey> GetCopyOfKeys() const { return Keys; }
	int32 GetNumKeys() const { return Keys.Num(); }
	bool HasAnyData() const { return Keys.Num() > 0 || DefaultValue != MAX_flt; }
	void GetTimeRange(float& MinTime, float& MaxTime) const;
	void GetValueRange(float& MinValue, float& MaxValue) const;
	// Recomputes the automatic tangents.
	void AutoSetTangents(float Tension = 0.f);

	// The curve's value at InTime; InDefaultValue for a curve without keys and default.
	float Eval(float InTime, float InDefaultValue = 0.f) const;

	bool operator==(const FRichCurve& Other) const;

private:
	UPROPERTY(EditAnywhere)
	TArray<FRichCurveKey> Keys;

	// Handle ids parallel to Keys.
	TArray<uint32> KeyHandles;

	int32 GetIndexSafe(FKeyHandle KeyHandle) const;
	float EvalInRange(float InTime) const;
	// Moves a time outside the key range into it for the cycling extrapolations; returns the value
	// offset (cycle with offset) to add.
	float RemapTimeValue(float& InTime) const;
	void SortKeys();
};
