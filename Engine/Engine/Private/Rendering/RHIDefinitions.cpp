#include "RHIDefinitions.h"

EShaderPlatform GMaxRHIShaderPlatform = SP_OPENGL_SM5;
ERHIFeatureLevel::Type GMaxRHIFeatureLevel = ERHIFeatureLevel::SM5;

bool IsMobilePlatform(EShaderPlatform Platform)
{
	return Platform == SP_OPENGL_ES3_1;
}

ERHIFeatureLevel::Type GetMaxSupportedFeatureLevel(EShaderPlatform Platform)
{
	return IsMobilePlatform(Platform) ? ERHIFeatureLevel::ES3_1 : ERHIFeatureLevel::SM5;
}

bool IsFeatureLevelSupported(EShaderPlatform Platform, ERHIFeatureLevel::Type FeatureLevel)
{
	return FeatureLevel <= GetMaxSupportedFeatureLevel(Platform);
}

EShaderPlatform GetFeatureLevelShaderPlatform(ERHIFeatureLevel::Type FeatureLevel)
{
	return FeatureLevel < ERHIFeatureLevel::SM5 ? SP_OPENGL_ES3_1 : SP_OPENGL_SM5;
}

bool RHISupportsMobileMultiView(EShaderPlatform Platform)
{
	(void)Platform;
	return false;
}

bool IsMobileHDR()
{
	return true;
}

bool IsMobileColorsRGB()
{
	return false;
}
