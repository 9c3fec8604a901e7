// Content descriptions of animation clips: "Type = AnimSequence" and a Path; the clip has no keys.

#include "Animation/AnimSequence.h"
#include "Engine/ContentRegistry.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

namespace
{
	UObject* MakeAnimSequence(const FContentAssetDescription& Desc)
	{
		int32 Slash = INDEX_NONE;
		Desc.Path.FindLastChar(TEXT('/'), Slash);
		return NewObject<UAnimSequence>(CreatePackage(*Desc.Path), UAnimSequence::StaticClass(), FName(*Desc.Path.Mid(Slash + 1)));
	}

	struct FRegisterAnimSequenceFactory
	{
		FRegisterAnimSequenceFactory() { FContentRegistry::Get().RegisterAssetFactory(TEXT("AnimSequence"), &MakeAnimSequence); }
	};
	const FRegisterAnimSequenceFactory GRegisterAnimSequenceFactory;
}
