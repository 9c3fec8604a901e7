// Curve assets, and their content descriptions:
//
// Type = CurveFloat | CurveVector | CurveLinearColor
//   PreInfinity / PostInfinity = Constant | Linear | Cycle | CycleWithOffset | Oscillate
//   [Key] Time = <seconds>, Value = <number>, Interp = Linear | Constant | Cubic,
//         Channel = X | Y | Z (vector) or R | G | B | A (colour); absent: the first channel

#include "Curves/CurveFloat.h"
#include "Curves/CurveLinearColor.h"
#include "Curves/CurveVector.h"
#include "Engine/ContentRegistry.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

DEFINE_LOG_CATEGORY_STATIC(LogCurveAssets, Log, All);

TArray<const FRichCurve*> UCurveBase::GetCurves() const
{
	TArray<const FRichCurve*> Out;
	for (FRichCurve* Curve : const_cast<UCurveBase*>(this)->GetCurves())
	{
		Out.Add(Curve);
	}
	return Out;
}

void UCurveBase::GetTimeRange(float& MinTime, float& MaxTime) const
{
	bool bAny = false;
	MinTime = MaxTime = 0.f;
	for (const FRichCurve* Curve : GetCurves())
	{
		if (Curve->GetNumKeys() == 0)
		{
			continue;
		}
		float Lo = 0.f;
		float Hi = 0.f;
		Curve->GetTimeRange(Lo, Hi);
		MinTime = bAny ? FMath::Min(MinTime, Lo) : Lo;
		MaxTime = bAny ? FMath::Max(MaxTime, Hi) : Hi;
		bAny = true;
	}
}

void UCurveBase::GetValueRange(float& MinValue, float& MaxValue) const
{
	bool bAny = false;
	MinValue = MaxValue = 0.f;
	for (const FRichCurve* Curve : GetCurves())
	{
		if (Curve->GetNumKeys() == 0)
		{
			continue;
		}
		float Lo = 0.f;
		float Hi = 0.f;
		Curve->GetValueRange(Lo, Hi);
		MinValue = bAny ? FMath::Min(MinValue, Lo) : Lo;
		MaxValue = bAny ? FMath::Max(MaxValue, Hi) : Hi;
		bAny = true;
	}
}

void UCurveBase::ResetCurve()
{
	for (FRichCurve* Curve : GetCurves())
	{
		Curve->Reset();
	}
}

FVector UCurveVector::GetVectorValue(float InTime) const
{
	return FVector(FloatCurves[0].Eval(InTime), FloatCurves[1].Eval(InTime), FloatCurves[2].Eval(InTime));
}

FLinearColor UCurveLinearColor::GetUnadjustedLinearColorValue(float InTime) const
{
	// A colour curve without alpha keys is opaque.
	return FLinearColor(FloatCurves[0].Eval(InTime), FloatCurves[1].Eval(InTime), FloatCurves[2].Eval(InTime), FloatCurves[3].Eval(InTime, 1.f));
}

FLinearColor UCurveLinearColor::GetLinearColorValue(float InTime) const
{
	const FLinearColor Original = GetUnadjustedLinearColorValue(InTime);
	const bool bNoAdjust = AdjustHue == 0.f && AdjustSaturation == 1.f && AdjustBrightness == 1.f && AdjustBrightnessCurve == 1.f && AdjustVibrance == 0.f &&
		AdjustMinAlpha == 0.f && AdjustMaxAlpha == 1.f;
	if (bNoAdjust)
	{
		return Original;
	}
	FLinearColor HSV = Original.LinearRGBToHSV();
	HSV.R = FMath::Fmod(HSV.R + AdjustHue, 360.f);
	if (HSV.R < 0.f)
	{
		HSV.R += 360.f;
	}
	HSV.G = FMath::Clamp(HSV.G * AdjustSaturation, 0.f, 1.f);
	if (AdjustVibrance > 0.f)
	{
		// Vibrance raises the saturation of dull colours most.
		const float Boost = (1.f - HSV.G) * FMath::Clamp(AdjustVibrance, 0.f, 1.f) * HSV.G;
		HSV.G = FMath::Clamp(HSV.G + Boost, 0.f, 1.f);
	}
	HSV.B = FMath::Pow(FMath::Max(HSV.B, 0.f), AdjustBrightnessCurve) * AdjustBrightness;
	FLinearColor Out = HSV.HSVToLinearRGB();
	Out.A = FMath::Lerp(AdjustMinAlpha, AdjustMaxAlpha, Original.A);
	return Out;
}

// Content descriptions ------------------------------------------------------------------------------

namespace
{
	bool ParseFloat(const FString& Text, float& Out)
	{
		return LexTryParseString(Out, *Text.TrimStartAndEnd()) && FMath::IsFinite(Out);
	}

	ERichCurveExtrapolation ParseExtrapolation(const FString& Text)
	{
		const FString T = Text.TrimStartAndEnd();
		if (T.Equals(TEXT("Linear"), ESearchCase::IgnoreCase)) return RCCE_Linear;
		if (T.Equals(TEXT("Cycle"), ESearchCase::IgnoreCase)) return RCCE_Cycle;
		if (T.Equals(TEXT("CycleWithOffset"), ESearchCase::IgnoreCase)) return RCCE_CycleWithOffset;
		if (T.Equals(TEXT("Oscillate"), ESearchCase::IgnoreCase)) return RCCE_Oscillate;
		return RCCE_Constant;
	}

	int32 ChannelIndex(const FString& Text, const TCHAR* Names)
	{
		const FString T = Text.TrimStartAndEnd();
		if (T.IsEmpty())
		{
			return 0;
		}
		for (int32 I = 0; Names[I] != 0; ++I)
		{
			if (T.Len() == 1 && FChar::ToUpper(T[0]) == Names[I])
			{
				return I;
			}
		}
		return INDEX_NONE;
	}

	bool FillCurves(const FContentAssetDescription& Desc, TArray<FRichCurve*> Curves, const TCHAR* ChannelNames)
	{
		for (FRichCurve* Curve : Curves)
		{
			Curve->PreInfinityExtrap = ParseExtrapolation(Desc.Root.Get(TEXT("PreInfinity")));
			Curve->PostInfinityExtrap = ParseExtrapolation(Desc.Root.Get(TEXT("PostInfinity")));
		}
		for (const FContentSection* Key : Desc.GetSections(TEXT("Key")))
		{
			float Time = 0.f;
			float Value = 0.f;
			const int32 Channel = ChannelIndex(Key->Get(TEXT("Channel")), ChannelNames);
			if (!ParseFloat(Key->Get(TEXT("Time")), Time) || !ParseFloat(Key->Get(TEXT("Value")), Value) || !Curves.IsValidIndex(Channel))
			{
				UE_LOG(LogCurveAssets, Warning, TEXT("%s: a key with a bad time, value or channel"), *Desc.Path);
				return false;
			}
			FRichCurve& Curve = *Curves[Channel];
			const FKeyHandle Handle = Curve.AddKey(Time, Value);
			const FString Interp = Key->Get(TEXT("Interp")).TrimStartAndEnd();
			if (Interp.Equals(TEXT("Constant"), ESearchCase::IgnoreCase))
			{
				Curve.SetKeyInterpMode(Handle, RCIM_Constant);
			}
			else if (Interp.Equals(TEXT("Cubic"), ESearchCase::IgnoreCase))
			{
				Curve.SetKeyInterpMode(Handle, RCIM_Cubic);
			}
		}
		return true;
	}

	template <typename TCurve>
	UObject* MakeCurve(const FContentAssetDescription& Desc, const TCHAR* ChannelNames)
	{
		int32 Slash = INDEX_NONE;
		Desc.Path.FindLastChar(TEXT('/'), Slash);
		TCurve* Curve = NewObject<TCurve>(CreatePackage(*Desc.Path), TCurve::StaticClass(), FName(*Desc.Path.Mid(Slash + 1)));
		return FillCurves(Desc, Curve->GetCurves(), ChannelNames) ? Curve : nullptr;
	}

	struct FRegisterCurveFactories
	{
		FRegisterCurveFactories()
		{
			FContentRegistry& Registry = FContentRegistry::Get();
			Registry.RegisterAssetFactory(TEXT("CurveFloat"), [](const FContentAssetDescription& D) { return MakeCurve<UCurveFloat>(D, TEXT("V")); });
			Registry.RegisterAssetFactory(TEXT("CurveVector"), [](const FContentAssetDescription& D) { return MakeCurve<UCurveVector>(D, TEXT("XYZ")); });
			Registry.RegisterAssetFactory(TEXT("CurveLinearColor"), [](const FContentAssetDescription& D) { return MakeCurve<UCurveLinearColor>(D, TEXT("RGBA")); });
		}
	};
	const FRegisterCurveFactories GRegisterCurveFactories;
}
