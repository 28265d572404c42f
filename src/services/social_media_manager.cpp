/*
 * Opens the menu's web links and derives the list of hosts they use. Each button has its own
 * method without parameters, which passes a field's name and current value to OpenLink; that drops
 * empty addresses and hands the others to the engine's URL opener. The registrations at the end
 * cover the component and each of these methods.
 */
#include "services/social_media_manager.hpp"

#include "platform/engine.hpp"
#include "platform/log.hpp"
#include "platform/registry.hpp"
#include "platform/services/url_opener.hpp"

namespace velmar {

// Built from the constants, not from a component's fields, so an address changed in level data
// adds no host here. An address that does not parse is left out, and repeated hosts are kept.
std::vector<std::string> SocialLinkHosts() {
    std::vector<std::string> hosts;
    for (const char* address : {SocialLinks::kInstagram, SocialLinks::kFacebook, SocialLinks::kDiscord,
                                SocialLinks::kYoutube, SocialLinks::kQuenmoor, SocialLinks::kStore}) {
        std::string why;
        if (std::optional<WebAddress> parsed = ParseWebAddress(address, why)) hosts.push_back(parsed->host);
    }
    return hosts;
}

// These names match the ones passed to OpenLink, so a log line names the field as the visitor sees
// it. Rename both together.
void SocialMediaManager::Reflect(FieldVisitor& v) {
    v.Field("instagramUrl", instagramUrl);
    v.Field("facebookUrl", facebookUrl);
    v.Field("discordUrl", discordUrl);
    v.Field("youtubeUrl", youtubeUrl);
    v.Field("quenmoorUrl", quenmoorUrl);
    v.Field("storeUrl", storeUrl);
}

void SocialMediaManager::OpenInstagram() { OpenLink("instagramUrl", instagramUrl); }
void SocialMediaManager::OpenFacebook() { OpenLink("facebookUrl", facebookUrl); }
void SocialMediaManager::OpenDiscord() { OpenLink("discordUrl", discordUrl); }
void SocialMediaManager::OpenYoutube() { OpenLink("youtubeUrl", youtubeUrl); }
void SocialMediaManager::OpenQuenmoor() { OpenLink("quenmoorUrl", quenmoorUrl); }
void SocialMediaManager::OpenStore() { OpenLink("storeUrl", storeUrl); }

// The empty check comes first, so a blank link is logged as information even when there is no
// opener; a missing opener is a warning.
void SocialMediaManager::OpenLink(const char* field, const std::string& address) {
    if (address.empty()) {
        Log::Info(std::string("SocialMediaManager on ") + GetSceneObject().GetName() + ": " + field +
                  " is empty, so its button opens nothing");
        return;
    }
    // Looked up on each press, so the component keeps no pointer to the service.
    UrlOpener* opener = GetEngine().GetService<UrlOpener>();
    if (!opener) {
        Log::Warning("No URL opener: the link " + std::string(field) + " is not opened");
        return;
    }
    opener->Open(address);
}

VELMAR_REGISTER_COMPONENT(SocialMediaManager);
VELMAR_REGISTER_METHOD(SocialMediaManager, OpenInstagram);
VELMAR_REGISTER_METHOD(SocialMediaManager, OpenFacebook);
VELMAR_REGISTER_METHOD(SocialMediaManager, OpenDiscord);
VELMAR_REGISTER_METHOD(SocialMediaManager, OpenYoutube);
VELMAR_REGISTER_METHOD(SocialMediaManager, OpenQuenmoor);
VELMAR_REGISTER_METHOD(SocialMediaManager, OpenStore);

}  // namespace velmar
