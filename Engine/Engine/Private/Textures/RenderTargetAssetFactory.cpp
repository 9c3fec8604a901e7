// Render targets described in Content/: "Type = TextureRenderTarget2D" with optional SizeX and
// SizeY (default 1 x 1, clamped like any target).
#include "Engine/ContentRegistry.h"
#include "Engine/TextureRenderTarget2D.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

namespace
{
	int32 SizeOf(const FContentAssetDescription& Desc, const TCHAR* Key)
	{
		const FString Text = Desc.Root.Get(Key);
		// Text that is not a number reads as 0, which MakeRenderTarget raises to 1.
		return Text.IsEmpty() ? 1 : FCString::Atoi(*Text);
	}

	UObject* MakeRenderTarget(const FContentAssetDescription& Desc)
	{
		// The object is named after the last path part: "/Game/UI/Screen" gives "Screen". Without
		// a slash the index stays -1 and Mid(0) takes the whole path.
		int32 Slash = INDEX_NONE;
		Desc.Path.FindLastChar(TEXT('/'), Slash);
		UTextureRenderTarget2D* Target =
			NewObject<UTextureRenderTarget2D>(CreatePackage(*Desc.Path), UTextureRenderTarget2D::StaticClass(), FName(*Desc.Path.Mid(Slash + 1)));
		// Negative sizes are raised before the cast; -5 as uint32 would be 4294967291 and clamp to
		// the largest size.
		Target->ResizeTarget(uint32(FMath::Max(1, SizeOf(Desc, TEXT("SizeX")))), uint32(FMath::Max(1, SizeOf(Desc, TEXT("SizeY")))));
		return Target;
	}

	struct FRegisterRenderTargetFactory
	{
		FRegisterRenderTargetFactory() { FContentRegistry::Get().RegisterAssetFactory(TEXT("TextureRenderTarget2D"), &MakeRenderTarget); }
	};
	// Constructing this static object registers the factory during static initialization.
	const FRegisterRenderTargetFactory GRegisterRenderTargetFactory;
}
