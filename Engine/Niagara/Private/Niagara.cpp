#include "NiagaraComponent.h"
#include "NiagaraSystem.h"

#include "Engine/ContentRegistry.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

void UNiagaraComponent::SetAsset(UNiagaraSystem* System, bool bResetExistingOverrideParameters)
{
	Asset = System;
	if (bResetExistingOverrideParameters)
	{
		FloatOverrides.Reset();
		VectorOverrides.Reset();
		ColorOverrides.Reset();
		BoolOverrides.Reset();
	}
	MarkRenderStateDirty();
}

namespace
{
	UObject* MakeNiagaraSystem(const FContentAssetDescription& Desc)
	{
		int32 Slash = INDEX_NONE;
		Desc.Path.FindLastChar(TEXT('/'), Slash);
		UNiagaraSystem* System = NewObject<UNiagaraSystem>(CreatePackage(*Desc.Path), UNiagaraSystem::StaticClass(), FName(*Desc.Path.Mid(Slash + 1)));
		for (const FContentSection* Section : Desc.GetSections(TEXT("UserParameter")))
		{
			const FString Name = Section->Get(TEXT("Name")).TrimStartAndEnd();
			if (!Name.IsEmpty())
			{
				System->UserParameterNames.AddUnique(FName(*Name));
			}
		}
		return System;
	}

	struct FRegisterNiagaraFactory
	{
		FRegisterNiagaraFactory() { FContentRegistry::Get().RegisterAssetFactory(TEXT("NiagaraSystem"), &MakeNiagaraSystem); }
	};
	const FRegisterNiagaraFactory GRegisterNiagaraFactory;
}
