#include "GUI/VornicWebBrowser.h"

void UVornicWebBrowser::LoadString(const FString& Contents, const FString& /*DummyURL*/)
{
	LoadedHtml = Contents;
	++NumLoads;
	ExecutedScripts.Reset();
	OnPageLoaded.Broadcast(true);
}

void UVornicWebBrowser::ExecuteJavascript(const FString& Script)
{
	ExecutedScripts.Add(Script);
}

void UVornicWebBrowser::BindUObject(const FString& Name, UObject* Object)
{
	BoundObjects.Add(Name.ToLower(), Object);
}

UObject* UVornicWebBrowser::GetBoundObject(const FString& Name) const
{
	const TWeakObjectPtr<UObject>* Found = BoundObjects.Find(Name.ToLower());
	return Found ? Found->Get() : nullptr;
}

void UVornicWebBrowser::SetRasterScale(float Scale)
{
	// The page is drawn at 1 to 4 pixels a layout pixel.
	RasterScale = FMath::IsFinite(Scale) ? FMath::Clamp(Scale, 1.f, 4.f) : 1.f;
}
