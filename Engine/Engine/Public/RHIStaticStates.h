// Fixed pipeline states named by their settings: one shared object per combination.
#pragma once

#include "CoreMinimal.h"
#include "RHIResources.h"

// Turns a set of template arguments into a shared pipeline state object that callers fetch through
// a static GetRHI. The first call for a combination builds the object and later calls return the
// same pointer, so states can be compared by address. Each object is shared by everyone who names
// that combination, so changing a field through the pointer would change it for them all.
template <ESamplerFilter Filter = SF_Point, ESamplerAddressMode AddressU = AM_Clamp, ESamplerAddressMode AddressV = AM_Clamp,
	ESamplerAddressMode AddressW = AM_Clamp>
class TStaticSamplerState
{
public:
	static FRHISamplerState* GetRHI()
	{
		// The function-local static is initialised once, even when threads race to the first call.
		// Its counted reference keeps the returned raw pointer valid until static destruction.
		static const TRefCountPtr<FRHISamplerState> State = [] {
			FRHISamplerState* S = new FRHISamplerState();
			S->Filter = Filter;
			S->AddressU = AddressU;
			S->AddressV = AddressV;
			S->AddressW = AddressW;
			return TRefCountPtr<FRHISamplerState>(S);
		}();
		return State.GetReference();
	}
};

template <ERasterizerFillMode FillMode = FM_Solid, ERasterizerCullMode CullMode = CM_None>
class TStaticRasterizerState
{
public:
	static FRHIRasterizerState* GetRHI()
	{
		static const TRefCountPtr<FRHIRasterizerState> State = [] {
			FRHIRasterizerState* S = new FRHIRasterizerState();
			S->FillMode = FillMode;
			S->CullMode = CullMode;
			return TRefCountPtr<FRHIRasterizerState>(S);
		}();
		return State.GetReference();
	}
};

template <bool bEnableDepthWrite = true, ECompareFunction DepthTest = CF_DepthNearOrEqual, bool bEnableFrontFaceStencil = false,
	ECompareFunction FrontFaceStencilTest = CF_Always, EStencilOp FrontFaceStencilFailStencilOp = SO_Keep, EStencilOp FrontFaceDepthFailStencilOp = SO_Keep,
	EStencilOp FrontFacePassStencilOp = SO_Keep>
class TStaticDepthStencilState
{
public:
	static FRHIDepthStencilState* GetRHI()
	{
		static const TRefCountPtr<FRHIDepthStencilState> State = [] {
			FRHIDepthStencilState* S = new FRHIDepthStencilState();
			S->bEnableDepthWrite = bEnableDepthWrite;
			// Depth is reversed, so the default CF_DepthNearOrEqual is CF_GreaterEqual: a fragment
			// at 0.7 passes over a stored 0.5, and an equal depth passes too.
			S->DepthTest = DepthTest;
			S->bEnableStencil = bEnableFrontFaceStencil;
			S->StencilTest = FrontFaceStencilTest;
			S->StencilPass = FrontFacePassStencilOp;
			return TRefCountPtr<FRHIDepthStencilState>(S);
		}();
		return State.GetReference();
	}
};

// The first render target's blending (the others take the same).
template <EColorWriteMask RT0ColorWriteMask = CW_RGBA, EBlendOperation RT0ColorBlendOp = BO_Add, EBlendFactor RT0ColorSrcBlend = BF_One,
	EBlendFactor RT0ColorDestBlend = BF_Zero, EBlendOperation RT0AlphaBlendOp = BO_Add, EBlendFactor RT0AlphaSrcBlend = BF_One,
	EBlendFactor RT0AlphaDestBlend = BF_Zero>
class TStaticBlendState
{
public:
	static FRHIBlendState* GetRHI()
	{
		static const TRefCountPtr<FRHIBlendState> State = [] {
			FRHIBlendState* S = new FRHIBlendState();
			// Fills all eight slots; one left out would keep the opaque, write-everything defaults
			// of FRenderTarget.
			for (FRHIBlendState::FRenderTarget& RT : S->RenderTargets)
			{
				RT.ColorWriteMask = RT0ColorWriteMask;
				RT.ColorBlendOp = RT0ColorBlendOp;
				// With BO_Add, BF_SourceAlpha and BF_InverseSourceAlpha, a source of 0.8 at alpha
				// 0.25 over 0.4 gives 0.2 + 0.3 = 0.5.
				RT.ColorSrcBlend = RT0ColorSrcBlend;
				RT.ColorDestBlend = RT0ColorDestBlend;
				RT.AlphaBlendOp = RT0AlphaBlendOp;
				RT.AlphaSrcBlend = RT0AlphaSrcBlend;
				RT.AlphaDestBlend = RT0AlphaDestBlend;
			}
			return TRefCountPtr<FRHIBlendState>(S);
		}();
		return State.GetReference();
	}
};

template <EColorWriteMask RT0ColorWriteMask = CW_RGBA>
class TStaticBlendStateWriteMask
{
public:
	// Forwards to the full template, so CW_RGB here yields the very object
	// TStaticBlendState<CW_RGB> returns, with opaque factors.
	static FRHIBlendState* GetRHI() { return TStaticBlendState<RT0ColorWriteMask>::GetRHI(); }
};
