/*
 * Lets an object hear of a text field gaining focus; overriding is optional.
 */
#pragma once

class KRTextField;

class KRTextFieldDelegate {
public:
    virtual ~KRTextFieldDelegate() = default;
    virtual void textFieldDidBecomeFirstResponder(KRTextField*) {}
};
