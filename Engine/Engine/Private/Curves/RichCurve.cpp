#include "Curves/RichCurve.h"

#include <atomic>

namespace
{
	std::atomic<uint32> GNextKeyHandle{1};
}

FKeyHandle::FKeyHandle()
	: Index(GNextKeyHandle.fetch_add(1))
{
	if (Index == 0)
	{
		Index = GNextKeyHandle.fetch_add(1);
	}
}

FKeyHandle FKeyHandle::Invalid()
{
	return FKeyHandle(0u);
}

bool FRichCurveKey::operator==(const FRichCurveKey& Other) const
{
	return InterpMode == Other.InterpMode && TangentMode == Other.TangentMode && Time == Other.Time && Value == Other.Value && ArriveTangent == Other.ArriveTangent &&
		LeaveTangent == Other.LeaveTangent;
}

bool FRichCurve::operator==(const FRichCurve& Other) const
{
	return PreInfinityExtrap == Other.PreInfinityExtrap && PostInfinityExtrap == Other.PostInfinityExtrap && DefaultValue == Other.DefaultValue && Keys == Other.Keys;
}

int32 FRichCurve::GetIndexSafe(FKeyHandle KeyHandle) const
{
	if (KeyHandles.Num() != Keys.Num())
	{
		// Keys set through reflection (copy, import) get fresh handles.
		FRichCurve* Self = const_cast<FRichCurve*>(this);
		Self->KeyHandles.Reset();
		for (int32 I = 0; I < Keys.Num(); ++I)
		{
			Self->KeyHandles.Add(FKeyHandle().Index);
		}
	}
	for (int32 I = 0; I < KeyHandles.Num(); ++I)
	{
		if (KeyHandles[I] == KeyHandle.Index)
		{
			return I;
		}
	}
	return INDEX_NONE;
}

void FRichCurve::SortKeys()
{
	TArray<int32> Order;
	for (int32 I = 0; I < Keys.Num(); ++I)
	{
		Order.Add(I);
	}
	Order.StableSort([this](int32 A, int32 B) { return Keys[A].Time < Keys[B].Time; });
	TArray<FRichCurveKey> SortedKeys;
	TArray<uint32> SortedHandles;
	for (int32 I : Order)
	{
		SortedKeys.Add(Keys[I]);
		SortedHandles.Add(KeyHandles.IsValidIndex(I) ? KeyHandles[I] : FKeyHandle().Index);
	}
	Keys = MoveTemp(SortedKeys);
	KeyHandles = MoveTemp(SortedHandles);
}

FKeyHandle FRichCurve::AddKey(float InTime, float InValue, bool bUnwindRotation, FKeyHandle KeyHandle)
{
	(void)bUnwindRotation;
	GetIndexSafe(FKeyHandle::Invalid()); // keeps the handles in step
	int32 Insert = 0;
	while (Insert < Keys.Num() && Keys[Insert].Time <= InTime)
	{
		++Insert;
	}
	Keys.Insert(FRichCurveKey(InTime, InValue), Insert);
	KeyHandles.Insert(KeyHandle.Index, Insert);
	AutoSetTangents();
	return KeyHandle;
}

FKeyHandle FRichCurve::FindKey(float KeyTime, float KeyTimeTolerance) const
{
	for (int32 I = 0; I < Keys.Num(); ++I)
	{
		if (FMath::Abs(Keys[I].Time - KeyTime) <= KeyTimeTolerance)
		{
			GetIndexSafe(FKeyHandle::Invalid());
			return FKeyHandle(KeyHandles[I]);
		}
	}
	return FKeyHandle::Invalid();
}

FKeyHandle FRichCurve::UpdateOrAddKey(float InTime, float InValue, bool bUnwindRotation, float KeyTimeTolerance)
{
	const FKeyHandle Existing = FindKey(InTime, KeyTimeTolerance);
	if (Existing.IsValid())
	{
		SetKeyValue(Existing, InValue);
		return Existing;
	}
	return AddKey(InTime, InValue, bUnwindRotation);
}

void FRichCurve::DeleteKey(FKeyHandle KeyHandle)
{
	const int32 Index = GetIndexSafe(KeyHandle);
	if (Index != INDEX_NONE)
	{
		Keys.RemoveAt(Index);
		KeyHandles.RemoveAt(Index);
		AutoSetTangents();
	}
}

void FRichCurve::Reset()
{
	Keys.Reset();
	KeyHandles.Reset();
}

void FRichCurve::SetKeyInterpMode(FKeyHandle KeyHandle, ERichCurveInterpMode NewInterpMode)
{
	const int32 Index = GetIndexSafe(KeyHandle);
	if (Index != INDEX_NONE)
	{
		Keys[Index].InterpMode = NewInterpMode;
		AutoSetTangents();
	}
}

void FRichCurve::SetKeyTangentMode(FKeyHandle KeyHandle, ERichCurveTangentMode NewTangentMode)
{
	const int32 Index = GetIndexSafe(KeyHandle);
	if (Index != INDEX_NONE)
	{
		Keys[Index].TangentMode = NewTangentMode;
		AutoSetTangents();
	}
}

void FRichCurve::SetKeyValue(FKeyHandle KeyHandle, float NewValue, bool bAutoSetTangents)
{
	const int32 Index = GetIndexSafe(KeyHandle);
	if (Index != INDEX_NONE)
	{
		Keys[Index].Value = NewValue;
		if (bAutoSetTangents)
		{
			AutoSetTangents();
		}
	}
}

void FRichCurve::SetKeyTime(FKeyHandle KeyHandle, float NewTime)
{
	const int32 Index = GetIndexSafe(KeyHandle);
	if (Index != INDEX_NONE)
	{
		Keys[Index].Time = NewTime;
		SortKeys();
		AutoSetTangents();
	}
}

float FRichCurve::GetKeyValue(FKeyHandle KeyHandle) const
{
	const int32 Index = GetIndexSafe(KeyHandle);
	return Index != INDEX_NONE ? Keys[Index].Value : 0.f;
}

float FRichCurve::GetKeyTime(FKeyHandle KeyHandle) const
{
	const int32 Index = GetIndexSafe(KeyHandle);
	return Index != INDEX_NONE ? Keys[Index].Time : 0.f;
}

FRichCurveKey& FRichCurve::GetKey(FKeyHandle KeyHandle)
{
	const int32 Index = GetIndexSafe(KeyHandle);
	check(Index != INDEX_NONE);
	return Keys[Index];
}

FRichCurveKey FRichCurve::GetKey(FKeyHandle KeyHandle) const
{
	const int32 Index = GetIndexSafe(KeyHandle);
	return Index != INDEX_NONE ? Keys[Index] : FRichCurveKey();
}

void FRichCurve::GetTimeRange(float& MinTime, float& MaxTime) const
{
	if (Keys.Num() == 0)
	{
		MinTime = MaxTime = 0.f;
		return;
	}
	MinTime = Keys[0].Time;
	MaxTime = Keys.Last().Time;
}

void FRichCurve::GetValueRange(float& MinValue, float& MaxValue) const
{
	if (Keys.Num() == 0)
	{
		MinValue = MaxValue = 0.f;
		return;
	}
	MinValue = MaxValue = Keys[0].Value;
	for (const FRichCurveKey& Key : Keys)
	{
		MinValue = FMath::Min(MinValue, Key.Value);
		MaxValue = FMath::Max(MaxValue, Key.Value);
	}
}

void FRichCurve::AutoSetTangents(float Tension)
{
	for (int32 I = 0; I < Keys.Num(); ++I)
	{
		FRichCurveKey& Key = Keys[I];
		if (Key.TangentMode != RCTM_Auto)
		{
			continue;
		}
		float Tangent = 0.f;
		// Interior keys take the slope between their neighbours; the end keys stay flat.
		if (I > 0 && I + 1 < Keys.Num())
		{
			const float Dt = Keys[I + 1].Time - Keys[I - 1].Time;
			Tangent = Dt > UE_SMALL_NUMBER ? (Keys[I + 1].Value - Keys[I - 1].Value) / Dt * (1.f - Tension) : 0.f;
		}
		Key.ArriveTangent = Tangent;
		Key.LeaveTangent = Tangent;
	}
}

float FRichCurve::RemapTimeValue(float& InTime) const
{
	const float MinTime = Keys[0].Time;
	const float MaxTime = Keys.Last().Time;
	const float Length = MaxTime - MinTime;
	const ERichCurveExtrapolation Mode = InTime < MinTime ? PreInfinityExtrap.GetValue() : PostInfinityExtrap.GetValue();
	if (Length <= 0.f || (Mode != RCCE_Cycle && Mode != RCCE_CycleWithOffset && Mode != RCCE_Oscillate))
	{
		return 0.f;
	}
	const float Cycles = FMath::FloorToFloat((InTime - MinTime) / Length);
	float Local = InTime - Cycles * Length;
	if (Mode == RCCE_Oscillate && (static_cast<int64>(Cycles) % 2) != 0)
	{
		Local = MaxTime - (Local - MinTime);
	}
	InTime = Local;
	return Mode == RCCE_CycleWithOffset ? Cycles * (Keys.Last().Value - Keys[0].Value) : 0.f;
}

float FRichCurve::EvalInRange(float InTime) const
{
	// The segment that holds InTime: the last key at or before it.
	int32 Lo = 0;
	int32 Hi = Keys.Num() - 1;
	while (Hi - Lo > 1)
	{
		const int32 Mid = (Lo + Hi) / 2;
		if (Keys[Mid].Time <= InTime)
		{
			Lo = Mid;
		}
		else
		{
			Hi = Mid;
		}
	}
	const FRichCurveKey& A = Keys[Lo];
	const FRichCurveKey& B = Keys[Hi];
	const float Dt = B.Time - A.Time;
	if (InTime >= B.Time || Dt <= 0.f)
	{
		return B.Value;
	}
	const float Alpha = (InTime - A.Time) / Dt;
	switch (A.InterpMode)
	{
	case RCIM_Constant:
		return A.Value;
	case RCIM_Cubic:
	{
		// Bezier form of the Hermite segment with the keys' tangents.
		const float P0 = A.Value;
		const float P3 = B.Value;
		const float P1 = P0 + A.LeaveTangent * Dt / 3.f;
		const float P2 = P3 - B.ArriveTangent * Dt / 3.f;
		const float U = 1.f - Alpha;
		return U * U * U * P0 + 3.f * U * U * Alpha * P1 + 3.f * U * Alpha * Alpha * P2 + Alpha * Alpha * Alpha * P3;
	}
	case RCIM_Linear:
	default:
		return A.Value + (B.Value - A.Value) * Alpha;
	}
}

float FRichCurve::Eval(float InTime, float InDefaultValue) const
{
	if (Keys.Num() == 0)
	{
		return DefaultValue != MAX_flt ? DefaultValue : InDefaultValue;
	}
	if (Keys.Num() == 1)
	{
		return Keys[0].Value;
	}
	const FRichCurveKey& First = Keys[0];
	const FRichCurveKey& Last = Keys.Last();
	if (InTime < First.Time || InTime > Last.Time)
	{
		const bool bBefore = InTime < First.Time;
		const ERichCurveExtrapolation Mode = bBefore ? PreInfinityExtrap.GetValue() : PostInfinityExtrap.GetValue();
		if (Mode == RCCE_Linear)
		{
			const FRichCurveKey& End = bBefore ? First : Last;
			const FRichCurveKey& Next = bBefore ? Keys[1] : Keys[Keys.Num() - 2];
			float Slope = 0.f;
			if (End.InterpMode == RCIM_Cubic || (bBefore ? false : Next.InterpMode == RCIM_Cubic))
			{
				Slope = bBefore ? End.ArriveTangent : End.LeaveTangent;
			}
			else if (FMath::Abs(End.Time - Next.Time) > UE_SMALL_NUMBER)
			{
				Slope = (End.Value - Next.Value) / (End.Time - Next.Time);
			}
			return End.Value + Slope * (InTime - End.Time);
		}
		if (Mode == RCCE_Cycle || Mode == RCCE_CycleWithOffset || Mode == RCCE_Oscillate)
		{
			float Local = InTime;
			const float Offset = RemapTimeValue(Local);
			return EvalInRange(Local) + Offset;
		}
		return bBefore ? First.Value : Last.Value;
	}
	return EvalInRange(InTime);
}
