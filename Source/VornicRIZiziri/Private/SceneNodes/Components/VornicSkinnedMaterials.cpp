/*
 * Swaps a mesh component's materials for the one of a scene render state, puts its own back
 * afterwards, and sets custom depth and stencil values. The caller keeps the saved list and its
 * flag and passes the same pair to SetRenderState and StoreWhileSaved. While the flag is set, a
 * material change goes into the list and shows up once the state ends.
 */
#include "SceneNodes/Components/VornicSkinnedMaterials.h"

#include "Components/MeshComponent.h"
#include "Materials/VornicMaterial.h"
#include "SceneNodes/Components/VornicHighlightOutline.h"

namespace VornicSkinnedMaterials
{
	bool SetRenderState(UMeshComponent* Component, TArray<UMaterialInterface*>& Saved, bool& bSaved, EVornicSceneRenderState State)
	{
		if (!Component)
		{
			return false;
		}
		bool bRestored = false;
		if (UMaterialInterface* Material = AVornicMaterial::GetRenderStateMaterial(State))
		{
			// Saved on the first switch only: going from one state straight to another must not
			// store the state material as the component's own.
			if (!bSaved)
			{
				Saved.Reset();
				for (UMaterialInterface* Own : Component->OverrideMaterials)
				{
					Saved.Add(Own);
				}
				bSaved = true;
			}
			const int32 Count = FMath::Max(1, Component->GetNumMaterials());
			for (int32 i = 0; i < Count; ++i)
			{
				// The qualified call bypasses any SetMaterial override of a subclass.
				Component->UMeshComponent::SetMaterial(i, Material);
			}
		}
		else if (bSaved)
		{
			bSaved = false;
			Component->OverrideMaterials.Reset();
			for (UMaterialInterface* Own : Saved)
			{
				Component->OverrideMaterials.Add(Own);
			}
			Saved.Empty();
			bRestored = true;
		}
		Component->MarkRenderStateDirty();
		return bRestored;
	}

	bool StoreWhileSaved(TArray<UMaterialInterface*>& Saved, bool bSaved, int32 Index, UMaterialInterface* Material)
	{
		if (!bSaved)
		{
			return false;
		}
		if (Index >= 0)
		{
			if (Saved.Num() <= Index)
			{
				// Storing at index 3 in a list of one entry grows it to four, with null in slots 1
				// and 2.
				Saved.SetNum(Index + 1);
			}
			Saved[Index] = Material;
		}
		return true;
	}

	void SetRenderDepthAndStencil(UPrimitiveComponent* Component, bool bRender, int32 Stencil)
	{
		if (!Component || (bool(Component->bRenderCustomDepth) == bRender && Component->CustomDepthStencilValue == Stencil))
		{
			return;
		}
		Component->SetRenderCustomDepth(bRender);
		Component->SetCustomDepthStencilValue(Stencil);
		Component->MarkRenderStateDirty();
		if (bRender && Stencil >= 1 && Stencil <= 90)
		{
			FVornicHighlightOutline::NoteHighlighted(Component);
		}
	}
}
