#include "Engine/UserInterfaceSettings.h"

#include "Curves/CurveFloat.h"

DEFINE_LOG_CATEGORY_STATIC(LogUserInterfaceSettings, Log, All);

const FRichCurve* FRuntimeFloatCurve::GetRichCurveConst() const
{
	return ExternalCurve != nullptr ? &ExternalCurve->FloatCurve : &EditorCurveData;
}

float UUserInterfaceSettings::GetDPIScaleBasedOnSize(FIntPoint Size) const
{
	if (Size.X <= 0 || Size.Y <= 0)
	{
		return 1.f;
	}
	float Scale = 1.f;
	if (UIScaleRule == EUIScalingRule::ScaleToFit)
	{
		if (DesignScreenSize.X > 0 && DesignScreenSize.Y > 0)
		{
			Scale = FMath::Min(float(Size.X) / float(DesignScreenSize.X), float(Size.Y) / float(DesignScreenSize.Y));
		}
	}
	else
	{
		int32 Length = FMath::Min(Size.X, Size.Y);
		switch (UIScaleRule)
		{
		case EUIScalingRule::LongestSide: Length = FMath::Max(Size.X, Size.Y); break;
		case EUIScalingRule::Horizontal: Length = Size.X; break;
		case EUIScalingRule::Vertical: Length = Size.Y; break;
		default: break;
		}
		const FRichCurve* Curve = UIScaleCurve.GetRichCurveConst();
		if (Curve != nullptr && Curve->GetNumKeys() > 0)
		{
			Scale = Curve->Eval(float(Length), 1.f);
		}
	}
	Scale *= ApplicationScale;
	if (!FMath::IsFinite(Scale) || Scale <= 0.f)
	{
		static bool bTold = false;
		if (!bTold)
		{
			bTold = true;
			UE_LOG(LogUserInterfaceSettings, Warning, TEXT("The UI scale for %d x %d is %f, not a scale; 1 is used"), Size.X, Size.Y, Scale);
		}
		return 1.f;
	}
	return Scale;
}
