#pragma once
// The menu's links to the studio's pages: one operation per button, each handing its address to the
// engine's URL opener. The addresses are the publisher's configuration (level data may change them); the
// opener takes only the hosts SocialLinkHosts() names.
#include <string>
#include <vector>

#include "platform/component.hpp"

namespace velmar {

// The publisher's addresses, the defaults of SocialMediaManager's fields.
namespace SocialLinks {
inline constexpr const char* kInstagram = "https://www.instagram.com/quenmoorstudio/";
// The page's web address: the Facebook app's own link scheme would open nothing on a desktop, and an opener
// that ran any scheme could be made to run anything.
inline constexpr const char* kFacebook = "https://www.facebook.com/quenmoorstudio";
inline constexpr const char* kDiscord = "https://discord.gg/quenmoor";
inline constexpr const char* kYoutube = "https://www.youtube.com/@quenmoorstudio";
inline constexpr const char* kQuenmoor = "https://www.quenmoor.com/";
inline constexpr const char* kStore = "https://play.google.com/store/apps/details?id=com.quenmoor.velmar";
}  // namespace SocialLinks

// The hosts of the default addresses: the URL opener's allow-list.
std::vector<std::string> SocialLinkHosts();

class SocialMediaManager : public Component {
public:
    void OpenInstagram();
    void OpenFacebook();
    void OpenDiscord();
    void OpenYoutube();
    void OpenQuenmoor();
    void OpenStore();

    void Reflect(FieldVisitor& v) override;

    std::string instagramUrl = SocialLinks::kInstagram;
    std::string facebookUrl = SocialLinks::kFacebook;
    std::string discordUrl = SocialLinks::kDiscord;
    std::string youtubeUrl = SocialLinks::kYoutube;
    std::string quenmoorUrl = SocialLinks::kQuenmoor;
    std::string storeUrl = SocialLinks::kStore;

private:
    // An empty address opens nothing.
    void OpenLink(const char* field, const std::string& address);
};

}  // namespace velmar
