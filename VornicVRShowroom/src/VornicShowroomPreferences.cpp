#include "VornicShowroomPreferences.h"

#include <QSettings>

#include <memory>

#include "VornicBranding.h"
#include "VornicVRShowroomData.h"

using Vornic::CVornicBranding;

namespace
{

QSettings* OpenSettings()
{
	CVornicBranding* branding = CVornicBranding::getInstance();
	return new QSettings(QSettings::UserScope, QString::fromStdString(branding->getString(CVornicBranding::OrganizationName)),
		QString::fromStdString(branding->getString(CVornicBranding::ApplicationName)));
}

} // namespace

CVornicShowroomPreferences* CVornicShowroomPreferences::m_instance = nullptr;

CVornicShowroomPreferences* CVornicShowroomPreferences::getInstance()
{
	if (!m_instance)
		m_instance = new CVornicShowroomPreferences(nullptr);
	return m_instance;
}

CVornicShowroomPreferences::CVornicShowroomPreferences(QWidget*) : QObject(nullptr)
{
	const QString shared = CVornicVRShowroomData::GetInstance(nullptr)->GetContentDirectory() + "/Shared Packages";
	m_packingLocation = shared;
	m_newResourceLocation = shared;

	std::unique_ptr<QSettings> settings(OpenSettings());
	auto loadBool = [&](const char* key, bool& member) {
		if (settings->contains(key))
			member = settings->value(key).toBool();
		else
			settings->setValue(key, member);
	};
	auto loadText = [&](const char* key, QString& member) {
		if (settings->contains(key))
			member = settings->value(key).toString();
		else
			settings->setValue(key, member);
	};
	loadBool("helpDialogFirstTime", m_helpDialog);
	loadText("saveAddNewResourceLocation", m_newResourceLocation);
	loadText("savePacking", m_packingLocation);
	loadText("userEmail", m_rememberMeData);
	loadBool("RememberMe", m_rememberMe);
}

void CVornicShowroomPreferences::SavePreferances()
{
	std::unique_ptr<QSettings> settings(OpenSettings());
	settings->setValue("helpDialogFirstTime", m_helpDialog);
	settings->setValue("savePacking", m_packingLocation);
	settings->setValue("saveAddNewResourceLocation", m_newResourceLocation);
	settings->setValue("userEmail", m_rememberMeData);
	settings->setValue("RememberMe", m_rememberMe);
	settings->sync();
}
