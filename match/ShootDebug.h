#pragma once
// Kick tuning panel: the kick's forward speed, the ball's spot and the
// in-flight control limit, with their labels.  It also plays the sounds of
// the ball hitting the wall or the net, whether the panel is shown or not.
#include "engine/core/Component.h"
#include "engine/core/Contact.h"
#include "engine/core/Handle.h"

namespace eng::ui { class Slider; class Text; }

class ShootDebug : public eng::Component {
public:
    eng::Ref<eng::ui::Slider> _sliderVelocityZ;
    eng::Ref<eng::ui::Text> _labelSpeedZ;
    eng::Ref<eng::ui::Slider> _sliderBallZ;
    eng::Ref<eng::ui::Text> _labelBallZ;
    eng::Ref<eng::ui::Slider> _sliderBallX;
    eng::Ref<eng::ui::Text> _labelBallX;
    eng::Ref<eng::ui::Slider> _sliderBallControlLimit;
    eng::Ref<eng::ui::Text> _labelBallControlLimit;

    void OnChangeSpeedZ(float val);
    void OnChange_SlideSpeedZ(float val);
    void OnChange_SliderBallZ(float val);
    void OnChange_SliderBallX(float val);
    void OnChangeBallControlLimit(float val);
    void OnChange_SliderBallControlLimit(float val);
    /// The ball's spot follows only the sliders, never a new random spot.
    void OnChangeBallZ(float) {}
    void OnChangeBallX(float) {}
    /// "Wall" plays Ball_Hit_Player_Wall, "Net" plays Ball_Hit_Net; other tags nothing.
    void OnBallContact(const eng::Contact& c);

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    void ShowSpeed();
    void ShowControlLimit();
};
